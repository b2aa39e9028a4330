/*
 * Implements the recording request: each call appends its member name and bracketed arguments to
 * calls, in call order. Every setup call reports success. Send succeeds unless sendFails is set,
 * and its outcome decides whether the scripted body, headers and status are handed out afterwards.
 * Headers() turns the recorded SetRequestHeader entries back into "Name: value" lines.
 */
#include "tests/support/recording_http_request.h"

namespace zendra::testing {
namespace {

// Puts each argument in brackets and joins them, e.g. {"GET", "/x", "true"} gives
// "[GET][/x][true]".
std::string Bracketed(std::initializer_list<std::string> arguments) {
  std::string text;
  for (const auto& argument : arguments) text += "[" + argument + "]";
  return text;
}

}  // namespace

// For "SetRequestHeader[Cookie][ a=1]", the 17-character prefix is skipped, and the name runs up
// to the "][" separator. The value starts two characters after it and leaves out the closing ']',
// giving "Cookie:  a=1".
std::vector<std::string> RecordingHttpRequest::Headers() const {
  static const std::string prefix = "SetRequestHeader[";
  std::vector<std::string> headers;
  for (const auto& call : calls) {
    if (call.rfind(prefix, 0) != 0) continue;
    const std::size_t split = call.find("][", prefix.size());
    headers.push_back(call.substr(prefix.size(), split - prefix.size()) + ": " +
                      call.substr(split + 2, call.size() - split - 3));
  }
  return headers;
}

bool RecordingHttpRequest::Open(const Text& method, const Text& url, bool async) noexcept {
  calls.push_back("Open" + Bracketed({method, url, async ? "true" : "false"}));
  return true;
}

bool RecordingHttpRequest::SetTimeouts(std::int32_t resolveMs, std::int32_t connectMs,
                                       std::int32_t sendMs, std::int32_t receiveMs) noexcept {
  calls.push_back("SetTimeouts" + Bracketed({std::to_string(resolveMs), std::to_string(connectMs),
                                             std::to_string(sendMs), std::to_string(receiveMs)}));
  return true;
}

bool RecordingHttpRequest::SetProxy(std::int32_t setting, const Text& server) noexcept {
  calls.push_back("SetProxy" + Bracketed({std::to_string(setting), server}));
  return true;
}

bool RecordingHttpRequest::SetCredentials(const Text& user, const Text& password,
                                          std::int32_t target) noexcept {
  calls.push_back("SetCredentials" + Bracketed({user, password, std::to_string(target)}));
  return true;
}

bool RecordingHttpRequest::Option(std::int32_t index, std::int32_t value) noexcept {
  calls.push_back("Option" + Bracketed({std::to_string(index), std::to_string(value)}));
  return true;
}

bool RecordingHttpRequest::SetRequestHeader(const Text& name, const Text& value) noexcept {
  calls.push_back("SetRequestHeader" + Bracketed({name, value}));
  return true;
}

bool RecordingHttpRequest::Send(ByteSpan body) noexcept {
  // The body is recorded as text, byte for byte.
  calls.push_back("Send" + Bracketed({std::string(body.begin(), body.end())}));
  // Each Send resets answered_, so a failing Send after a good one also withdraws the earlier
  // answer.
  answered_ = !sendFails;
  return answered_;
}

// Before any Send, or after a failed one, the body is empty, the headers are empty and the status
// is 0.
Bytes RecordingHttpRequest::ResponseBody() noexcept { return answered_ ? responseBody : Bytes(); }

Text RecordingHttpRequest::GetAllResponseHeaders() noexcept {
  return answered_ ? responseHeaders : Text();
}

std::int32_t RecordingHttpRequest::Status() noexcept { return answered_ ? status : 0; }

}  // namespace zendra::testing
