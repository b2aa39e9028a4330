#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/http/http_request.h"

namespace zendra {

// How one catalogue query ended. The items an answer yields stand whatever its status, as
// the window shows them; a query failed when it yielded none and the site did not answer
// it with an empty list.
struct QueryOutcome {
  std::int32_t status = 0;  // 0: no answer
  SendFailure failure = SendFailure::None;
  std::int32_t proxyStatus = 0;  // the proxy's refusal, when it refused
  bool catalogue = false;        // the answer held the catalogue's list, perhaps an empty one

  bool Failed() const noexcept { return !catalogue; }
};

// Why a query failed, in a few words: a failure's reason (SendFailureReason), "HTTP
// status N", "no catalogue in the answer".
std::string FailureReason(const QueryOutcome& outcome);

// How the file list's queries ended: the ids of its files, then the details of each file
// in turn, the first details that cannot be read ending the list.
struct FileListOutcome {
  QueryOutcome list;
  std::size_t files = 0;  // ids the list named
  std::size_t rows = 0;   // rows read before the list ended
  QueryOutcome details;   // the details query that ended the list early

  bool BrokenOff() const noexcept { return rows < files; }
};

// "only 12 of 30 file details could be read (HTTP status 500); the list ends there".
std::string BrokenOffReason(const FileListOutcome& outcome);

}  // namespace zendra
