#include "platform/http/http_request.h"

#include "platform/http/curl_http_request.h"
#include "platform/http/http_testing.h"

namespace zendra {

template <>
ComponentFactory<HttpRequest>& CurrentFactory<HttpRequest>() noexcept {
  static ComponentFactory<HttpRequest> factory = MakeCurlHttpRequest;
  return factory;
}

ObjectRef<HttpRequest> CreateHttpRequest() noexcept { return CreateComponent<HttpRequest>(); }

}  // namespace zendra
