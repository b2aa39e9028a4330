/*
 * Runs a SampleSite serving one image and fetches it over HTTPS. It checks byte-range answers and
 * each way ImageFaults can spoil a download: a cut body, ignored ranges, a wrong length, no
 * length, a rate limit, or an HTML page instead. The fixture starts the site and makes a client
 * without keep-alive. Get gathers status, headers and the body as it streams, and records whether
 * the transfer finished. Image rebuilds the expected bytes through ImageBytes, using the
 * catalogue's size, to compare against.
 */
#include <gtest/gtest.h>

#include <string>

#include "site/image_content.h"
#include "site/sample_site.h"
#include "tests/site/site_client.h"

namespace zendra::site {
namespace {

constexpr const char* kName = "zd_tools.iso";

class ImageFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site.Start());
    client = testing::ClientFor(site);
    // Without keep-alive each Get opens its own connection, so a connection ended mid-body does
    // not carry into the next request.
    client->set_keep_alive(false);
  }

  // The answer to a GET of the image, with as much of its body as came before it ended.
  struct Answer {
    int status = 0;
    httplib::Headers headers;
    std::string body;
    bool complete = false;
  };
  // The response callback stores status and headers before any body arrives. Both callbacks return
  // true to keep reading, so body holds whatever came even when the transfer breaks off.
  Answer Get(const httplib::Headers& headers = {}) {
    Answer answer;
    const auto result = client->Get(
        (std::string("/download/") + kName).c_str(), headers,
        [&](const httplib::Response& response) {
          answer.status = response.status;
          answer.headers = response.headers;
          return true;
        },
        [&](const char* data, std::size_t length) {
          answer.body.append(data, length);
          return true;
        });
    // The result is false when the connection ended before the announced body was read.
    answer.complete = static_cast<bool>(result);
    return answer;
  }

  // Returns the image bytes from offset from to the end; for example, Image(size - 1000) is the
  // last 1000 bytes. from must not exceed size.
  std::string Image(std::int64_t from = 0) const {
    std::string bytes(static_cast<std::size_t>(size - from), '\0');
    ImageBytes(kName, size, from, bytes.size(), reinterpret_cast<unsigned char*>(bytes.data()));
    return bytes;
  }

  // Gives the first value found, or empty when the header is absent, so an absent header and an
  // empty one look alike.
  static std::string HeaderOf(const Answer& answer, const std::string& name) {
    const auto found = answer.headers.find(name);
    return found == answer.headers.end() ? std::string() : found->second;
  }

  SampleSite site{OneImageCatalogue(kName, 0)};
  std::unique_ptr<httplib::SSLClient> client;
  // Members are initialised in declaration order, so size must stay below site, whose catalogue it
  // reads.
  const std::int64_t size = site.Content().categories[0].products[0].languages[0].files[0].size;
};

TEST_F(ImageFaultTest, AnswersARangeOnlyForItsOwnValidator) {
  const Answer whole = Get();
  ASSERT_TRUE(whole.complete);
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(HeaderOf(whole, "Accept-Ranges"), "bytes");
  const std::string tag = HeaderOf(whole, "ETag");
  ASSERT_FALSE(tag.empty());
  EXPECT_EQ(whole.body, Image());

  // The range runs from 1000 bytes before the end to the end. Its Content-Range is "bytes
  // N-(size-1)/size".
  const std::string from = std::to_string(size - 1000);
  const std::string range = "bytes=" + from + "-";
  const struct {
    const char* what;
    httplib::Headers headers;
    int status;
    std::string body;
    std::string contentRange;
  } cases[] = {
      {"a range alone", {{"Range", range}}, 206, Image(size - 1000),
       "bytes " + from + "-" + std::to_string(size - 1) + "/" + std::to_string(size)},
      {"its validator", {{"Range", range}, {"If-Range", tag}}, 206, Image(size - 1000),
       "bytes " + from + "-" + std::to_string(size - 1) + "/" + std::to_string(size)},
      {"another validator", {{"Range", range}, {"If-Range", "\"other\""}}, 200, Image(), ""},
      {"past the end", {{"Range", "bytes=" + std::to_string(size) + "-"}}, 416, "",
       "bytes */" + std::to_string(size)},
  };
  for (const auto& c : cases) {
    const Answer answer = Get(c.headers);
    EXPECT_TRUE(answer.complete) << c.what;
    EXPECT_EQ(answer.status, c.status) << c.what;
    // Comparing with == keeps a mismatch from printing two whole images.
    EXPECT_EQ(answer.body == c.body, true) << c.what;
    EXPECT_EQ(HeaderOf(answer, "Content-Range"), c.contentRange) << c.what;
  }

  // A changed image has another validator, and the old one gets the whole of it.
  site.SetImageFaults({.revision = 1});
  const Answer changed = Get({{"Range", range}, {"If-Range", tag}});
  EXPECT_EQ(changed.status, 200);
  EXPECT_NE(HeaderOf(changed, "ETag"), tag);
}

// With cutAfter the full Content-Length is still announced, so the client sees a short body and
// complete is false. In the range case the 5000 bytes count from offset 100. extraBytes of 3 adds
// three zero bytes and -3 drops the last three, with Content-Length following either way. 64 << 20
// is 64 MiB per second.
TEST_F(ImageFaultTest, SpoilsTheAnswerAsTold) {
  const std::string range = "bytes=100-";
  const struct {
    const char* what;
    ImageFaults faults;
    httplib::Headers headers;
    int status;
    bool complete;
    std::string body;
    std::string contentLength;
    std::string contentType;
  } cases[] = {
      {"cut", {.cutAfter = 5000}, {}, 200, false, Image().substr(0, 5000),
       std::to_string(size), "application/octet-stream"},
      {"cut range", {.cutAfter = 5000}, {{"Range", range}}, 206, false,
       Image(100).substr(0, 5000), std::to_string(size - 100), "application/octet-stream"},
      {"ranges ignored", {.ignoreRanges = true}, {{"Range", range}}, 200, true, Image(),
       std::to_string(size), "application/octet-stream"},
      {"longer", {.extraBytes = 3}, {}, 200, true, Image() + std::string(3, '\0'),
       std::to_string(size + 3), "application/octet-stream"},
      {"shorter", {.extraBytes = -3}, {}, 200, true, Image().substr(0, size - 3),
       std::to_string(size - 3), "application/octet-stream"},
      {"no length", {.unannouncedLength = true}, {}, 200, true, Image(), "",
       "application/octet-stream"},
      {"slow", {.bytesPerSecond = 64 << 20}, {}, 200, true, Image(), std::to_string(size),
       "application/octet-stream"},
  };
  for (const auto& c : cases) {
    // Fields a case does not name keep their defaults in the ImageFaults it passes.
    site.SetImageFaults(c.faults);
    const Answer answer = Get(c.headers);
    EXPECT_EQ(answer.complete, c.complete) << c.what;
    EXPECT_EQ(answer.status, c.status) << c.what;
    // Sizes are compared first so a length mismatch prints two numbers instead of two bodies.
    EXPECT_EQ(answer.body.size(), c.body.size()) << c.what;
    EXPECT_TRUE(answer.body == c.body) << c.what;
    EXPECT_EQ(HeaderOf(answer, "Content-Length"), c.contentLength) << c.what;
    EXPECT_EQ(HeaderOf(answer, "Content-Type"), c.contentType) << c.what;
  }

  // Asks for an HTML page in place of the image, which arrives with an HTML content type and
  // markup.
  site.SetImageFaults({.htmlPage = true});
  const Answer page = Get();
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(HeaderOf(page, "Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("<html>"), std::string::npos);
}

}  // namespace
}  // namespace zendra::site
