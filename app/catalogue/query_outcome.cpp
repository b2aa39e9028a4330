#include "app/catalogue/query_outcome.h"

#include "app/catalogue/send_failure_reason.h"

namespace zendra {

std::string FailureReason(const QueryOutcome& outcome) {
  if (outcome.failure != SendFailure::None)
    return SendFailureReason(outcome.failure, outcome.proxyStatus);
  // No failure and no status: there was no request object to send with.
  if (outcome.status == 0) return "no answer from the site";
  // Only a proxy sends it; through a plain-HTTP proxy it arrives as the answer itself.
  if (outcome.status == 407) return SendFailureReason(SendFailure::ProxyAuthentication, 407);
  if (outcome.status != 200) return "HTTP status " + std::to_string(outcome.status);
  return "no catalogue in the answer";
}

std::string BrokenOffReason(const FileListOutcome& outcome) {
  return "only " + std::to_string(outcome.rows) + " of " + std::to_string(outcome.files) +
         " file details could be read (" + FailureReason(outcome.details) +
         "); the list ends there";
}

}  // namespace zendra
