/*
 * Wraps the program's curl-based HTTP request component so that a test hook runs just before each
 * Send. Every other call passes straight to the wrapped request and returns its result.
 * ScopedBeforeSend holds a ScopedFactory whose maker builds a fresh curl request for each
 * component asked for and wraps it with the hook. Tests can therefore act at the exact moment a
 * real request is about to leave, for instance to change state the request will meet, while the
 * request itself stays the real one.
 */
#include "tests/support/hooked_http_request.h"

#include <utility>

#include "platform/http/curl_http_request.h"

namespace zendra::testing {
namespace {

class HookedHttpRequest final : public HttpRequest {
 public:
  HookedHttpRequest(ObjectRef<HttpRequest> inner, std::function<void()> beforeSend)
      : inner_(std::move(inner)), beforeSend_(std::move(beforeSend)) {}

  bool Open(const Text& method, const Text& url, bool async) noexcept override {
    return inner_->Open(method, url, async);
  }
  bool SetTimeouts(std::int32_t resolveMs, std::int32_t connectMs, std::int32_t sendMs,
                   std::int32_t receiveMs) noexcept override {
    return inner_->SetTimeouts(resolveMs, connectMs, sendMs, receiveMs);
  }
  bool SetProxy(std::int32_t setting, const Text& server) noexcept override {
    return inner_->SetProxy(setting, server);
  }
  bool SetCredentials(const Text& user, const Text& password,
                      std::int32_t target) noexcept override {
    return inner_->SetCredentials(user, password, target);
  }
  bool Option(std::int32_t index, std::int32_t value) noexcept override {
    return inner_->Option(index, value);
  }
  bool SetRequestHeader(const Text& name, const Text& value) noexcept override {
    return inner_->SetRequestHeader(name, value);
  }
  // The hook runs on the thread calling Send and before the inner request starts, so whatever it
  // changes is already in place when the request goes out; Send's result is the inner one.
  bool Send(ByteSpan body) noexcept override {
    beforeSend_();
    return inner_->Send(body);
  }
  Bytes ResponseBody() noexcept override { return inner_->ResponseBody(); }
  Text GetAllResponseHeaders() noexcept override { return inner_->GetAllResponseHeaders(); }
  std::int32_t Status() noexcept override { return inner_->Status(); }
  SendFailure LastSendFailure() noexcept override { return inner_->LastSendFailure(); }
  std::int32_t LastProxyStatus() noexcept override { return inner_->LastProxyStatus(); }

 private:
  ObjectRef<HttpRequest> inner_;
  std::function<void()> beforeSend_;
};

}  // namespace

ScopedBeforeSend::ScopedBeforeSend(std::function<void()> beforeSend)
    : factory_([beforeSend = std::move(beforeSend)] {
        // Each wrapper gets its own new curl request and its own copy of the hook captured here.
        return MakeComponent<HttpRequest, HookedHttpRequest>(MakeCurlHttpRequest(), beforeSend);
      }) {}

}  // namespace zendra::testing
