#include "site/headers/header_order.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <strings.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace zendra::site {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// The library's map was verified to keep repeats oldest first up to 0.11.4 (a sorted multimap)
// and newest first in 0.18.7 (a hashed one): a version that orders them otherwise shows here.
TEST(HeaderOrder, TheLibraryOrdersRepeatsAsVerifiedForItsVersion) {
  int major = 0;
  int minor = 0;
  ASSERT_EQ(std::sscanf(CPPHTTPLIB_VERSION, "%d.%d", &major, &minor), 2);
  EXPECT_EQ(HeaderRepeatsComeNewestFirst(), major > 0 || minor >= 18) << CPPHTTPLIB_VERSION;
}

TEST(HeaderOrder, EachNamesLinesComeOutAsTheyWentIn) {
  struct Case {
    Lines before;  // already in the map
    Lines added;
    std::string name;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {{}, {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}, {"Set-Cookie", "c=3"}}, "Set-Cookie",
       {"a=1", "b=2", "c=3"}},
      {{}, {{"Set-Cookie", "a=1"}, {"Location", "/"}, {"set-cookie", "b=2"}}, "SET-COOKIE",
       {"a=1", "b=2"}},
      {{{"Set-Cookie", "old=0"}}, {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}}, "Set-Cookie",
       {"old=0", "a=1", "b=2"}},
      {{{"Location", "/"}}, {{"Set-Cookie", "a=1"}}, "Location", {"/"}},
      {{}, {}, "Set-Cookie", {}},
  };
  for (const auto& c : cases) {
    httplib::Headers headers;
    AddHeaders(headers, c.before);
    AddHeaders(headers, c.added);
    EXPECT_EQ(HeaderValues(headers, c.name), c.values) << c.name;
    std::vector<std::string> arrived;
    for (const auto& [name, value] : HeadersAsArrived(headers))
      if (::strcasecmp(name.c_str(), c.name.c_str()) == 0) arrived.push_back(value);
    EXPECT_EQ(arrived, c.values) << c.name;
  }
}

}  // namespace
}  // namespace zendra::site
