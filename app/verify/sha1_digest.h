#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace zendra::verify {

// A SHA1 taken over bytes as they come, block by block. Once a step fails (no SHA1 in
// this OpenSSL, an update refused) it stays failed: Ok() is false and Finish() gives "".
class Sha1Digest {
 public:
  Sha1Digest() noexcept;
  ~Sha1Digest();
  Sha1Digest(const Sha1Digest&) = delete;
  Sha1Digest& operator=(const Sha1Digest&) = delete;

  bool Ok() const noexcept { return ok_; }
  // Starts again from no bytes.
  void Restart() noexcept;
  void Add(const void* data, std::size_t length) noexcept;
  // 40 upper-case hexadecimal digits; "" after a failure.
  std::string Finish();

 private:
  struct Free {
    void operator()(evp_md_ctx_st* context) const noexcept;
  };
  std::unique_ptr<evp_md_ctx_st, Free> context_;
  bool ok_ = false;
};

}  // namespace zendra::verify
