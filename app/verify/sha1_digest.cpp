/*
 * Wraps one OpenSSL EVP digest context. ok_ records whether every step so far succeeded, and each
 * later step checks it first, so a single failure sticks until Restart() starts over.
 */
#include "app/verify/sha1_digest.h"

#include <openssl/evp.h>

namespace zendra::verify {
namespace {

std::string UpperHex(const unsigned char* bytes, unsigned count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Two hex digits per byte, so SHA1's 20 bytes give 40 characters.
  text.reserve(count * 2);
  for (unsigned i = 0; i < count; ++i) {
    // High nibble first, so a byte 0x3C becomes "3C".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

}  // namespace

void Sha1Digest::Free::operator()(evp_md_ctx_st* context) const noexcept {
  EVP_MD_CTX_free(context);
}

Sha1Digest::Sha1Digest() noexcept : context_(EVP_MD_CTX_new()) { Restart(); }

Sha1Digest::~Sha1Digest() = default;

void Sha1Digest::Restart() noexcept {
  ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_sha1(), nullptr) == 1;
}

void Sha1Digest::Add(const void* data, std::size_t length) noexcept {
  // Short-circuits, so after a failure no further update is attempted.
  ok_ = ok_ && EVP_DigestUpdate(context_.get(), data, length) == 1;
}

std::string Sha1Digest::Finish() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // OpenSSL sets length to the digest's size, and only that many bytes are turned into text.
  if (!ok_ || EVP_DigestFinal_ex(context_.get(), digest, &length) != 1) return {};
  return UpperHex(digest, length);
}

}  // namespace zendra::verify
