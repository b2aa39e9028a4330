/*
 * Supplies the HttpRequest component's null object and its factory. CreateHttpRequest goes through
 * CreateComponent, and the factory starts out as MakeCurlHttpRequest.
 */
#include "platform/http/http_request.h"

#include "platform/http/curl_http_request.h"
#include "platform/http/http_testing.h"

namespace zendra {
namespace {

// Every member fails with the empty value of its result kind. LastSendFailure and LastProxyStatus
// keep the base's None and 0.
class NullHttpRequest final : public HttpRequest {
 public:
  bool Open(const Text&, const Text&, bool) noexcept override { return false; }
  bool SetTimeouts(std::int32_t, std::int32_t, std::int32_t, std::int32_t) noexcept override {
    return false;
  }
  bool SetProxy(std::int32_t, const Text&) noexcept override { return false; }
  bool SetCredentials(const Text&, const Text&, std::int32_t) noexcept override { return false; }
  bool Option(std::int32_t, std::int32_t) noexcept override { return false; }
  bool SetRequestHeader(const Text&, const Text&) noexcept override { return false; }
  bool Send(ByteSpan) noexcept override { return false; }
  Bytes ResponseBody() noexcept override { return Bytes(); }
  Text GetAllResponseHeaders() noexcept override { return Text(); }
  std::int32_t Status() noexcept override { return 0; }
};

}  // namespace

template <>
HttpRequest& NullObject<HttpRequest>() noexcept {
  static NullHttpRequest null;
  return null;
}

template <>
ComponentFactory<HttpRequest>& CurrentFactory<HttpRequest>() noexcept {
  // A function-local static returned by reference, so it can be replaced in place and later
  // lookups see the replacement.
  static ComponentFactory<HttpRequest> factory = MakeCurlHttpRequest;
  return factory;
}

ObjectRef<HttpRequest> CreateHttpRequest() noexcept { return CreateComponent<HttpRequest>(); }

}  // namespace zendra
