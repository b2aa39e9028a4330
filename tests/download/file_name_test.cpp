/*
 * Checks that SafeFileName keeps only the last component of a site's file name, splitting on both
 * "/" and "\". It drops C0, DEL and C1 control characters, and gives an empty name for ".", "..",
 * a trailing separator or nothing printable.
 */
#include "app/download/file_name.h"

#include <gtest/gtest.h>

namespace zendra::download {
namespace {

TEST(SafeFileName, KeepsOnlyAPlainBaseName) {
  const struct {
    const char* site;
    const char* saved;
  } cases[] = {
      {"zd_server_2019_cn.iso", "zd_server_2019_cn.iso"},
      {"服务器_arm.iso", "服务器_arm.iso"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"C:\\Windows\\evil.iso", "evil.iso"},
      {"a\nb\x1b[2J\x7f.iso", "ab[2J.iso"},
      {"x\xc2\x9b" "1m.iso", "x1m.iso"},
      {"..", ""},
      {"dir/..", ""},
      {".", ""},
      {"a/", ""},
      {"\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.site), c.saved) << c.site;
}

}  // namespace
}  // namespace zendra::download
