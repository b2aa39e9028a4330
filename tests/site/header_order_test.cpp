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

// What goes out is what the map iterates; whatever was there of a name goes out first.
TEST(HeaderOrder, HeadersToSendGoOutInTheOrderGiven) {
  const struct {
    Lines before;  // added earlier
    Lines added;
    std::string name;
    std::vector<std::string> sent;
  } cases[] = {
      {{}, {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}, {"Set-Cookie", "c=3"}}, "Set-Cookie",
       {"a=1", "b=2", "c=3"}},
      {{}, {{"Set-Cookie", "a=1"}, {"Location", "/"}, {"set-cookie", "b=2"}}, "SET-COOKIE",
       {"a=1", "b=2"}},
      {{{"Set-Cookie", "old=0"}, {"Set-Cookie", "old=1"}},
       {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}},
       "Set-Cookie",
       {"old=0", "old=1", "a=1", "b=2"}},
      {{{"Location", "/"}}, {{"Set-Cookie", "a=1"}}, "Location", {"/"}},
      {{}, {}, "Set-Cookie", {}},
  };
  for (const auto& c : cases) {
    httplib::Headers headers;
    AddHeaders(headers, c.before);
    AddHeaders(headers, c.added);
    std::vector<std::string> sent;
    for (const auto& [name, value] : headers)
      if (::strcasecmp(name.c_str(), c.name.c_str()) == 0) sent.push_back(value);
    EXPECT_EQ(sent, c.sent) << c.name;
  }
}

// The library adds what it reads one line after the other, as it came.
TEST(HeaderOrder, HeadersReadComeOutInTheOrderTheyCame) {
  const Lines wire = {{"Set-Cookie", "a=1"}, {"Cookie", "x=1"}, {"set-cookie", "b=2"},
                      {"Set-Cookie", "c=3"}, {"Cookie", "y=2"}};
  httplib::Headers headers;
  for (const auto& [name, value] : wire) headers.emplace(name, value);
  EXPECT_EQ(HeaderValues(headers, "set-cookie"), (std::vector<std::string>{"a=1", "b=2", "c=3"}));
  EXPECT_EQ(HeaderValues(headers, "Cookie"), (std::vector<std::string>{"x=1", "y=2"}));
  EXPECT_TRUE(HeaderValues(headers, "Location").empty());
  std::vector<std::string> cookies;
  for (const auto& [name, value] : HeadersAsArrived(headers))
    if (::strcasecmp(name.c_str(), "set-cookie") == 0) cookies.push_back(value);
  EXPECT_EQ(cookies, (std::vector<std::string>{"a=1", "b=2", "c=3"}));
  EXPECT_EQ(HeadersAsArrived(headers).size(), wire.size());
}

}  // namespace
}  // namespace zendra::site
