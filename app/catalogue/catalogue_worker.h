#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/catalogue/catalogue_browser.h"
#include "app/catalogue/catalogue_view.h"
#include "app/catalogue/file_row.h"
#include "app/catalogue/query_outcome.h"
#include "platform/http/transfer_cancel.h"
#include "platform/types.h"

namespace zendra {

// The catalogue for a window: one thread of its own owns the catalogue session and its
// connection, and runs the queries one at a time in the order they were asked for. What a
// query shows reaches the window's view as values, in order, on the window's thread, which
// never waits for the network. Every member but the destructor's cancel belongs to the
// thread that made the worker (the window's).
class CatalogueWorker {
 public:
  // Asks the window's thread to call Deliver soon. Called from the worker's thread.
  using Wake = std::function<void()>;

  explicit CatalogueWorker(Text baseUrl);
  // Ends the query that runs at once (its request is abandoned), drops those waiting.
  ~CatalogueWorker();
  CatalogueWorker(const CatalogueWorker&) = delete;
  CatalogueWorker& operator=(const CatalogueWorker&) = delete;

  // The view that what the queries show goes to, from the next Deliver on. Before a view is
  // attached, what the queries show waits; after Detach, it is dropped.
  void Attach(CatalogueView& view, Wake wake);
  void Detach();
  // Shows what has come from the worker since the last call, in the order it came.
  void Deliver();

  // Start-up: the home page, then the first item of every list.
  void StartUp();
  // The user's pick of item `index` in a list.
  void Pick(CatalogueList list, std::int32_t index);
  // Runs once on the window's thread when start-up's last query has been shown.
  void OnStartedUp(std::function<void(const QueryOutcome& homePage)> handler);

  // A query is waiting, running, or not shown yet.
  bool Busy() const noexcept { return unfinished_ > 0; }
  const Text& BaseUrl() const noexcept { return baseUrl_; }
  // The file list's rows as shown, row k as row k of the view.
  const std::vector<FileRow>& Rows() const noexcept { return rows_; }
  // The session itself, for tests: only while the worker is not Busy.
  CatalogueBrowser& Session() noexcept { return *session_; }

 private:
  class ForwardingView;
  using ViewCall = std::function<void(CatalogueView&)>;

  // Runs `query` on the worker; `done` runs on the window's thread after what it showed.
  void Queue(std::function<void(CatalogueBrowser&)> query, std::function<void()> done);
  void Forward(ViewCall call);
  void Run();

  const Text baseUrl_;
  // Window's thread.
  CatalogueView* view_ = nullptr;
  std::int32_t unfinished_ = 0;
  std::vector<FileRow> rows_;
  std::function<void(const QueryOutcome&)> startedUp_;

  std::mutex wakeMutex_;
  Wake wake_;  // guarded by wakeMutex_
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> queries_;  // guarded
  std::deque<ViewCall> outbox_;                // guarded
  bool stopping_ = false;                      // guarded

  TransferCancel cancel_;
  std::unique_ptr<ForwardingView> forwarding_;
  std::unique_ptr<CatalogueBrowser> session_;
  std::thread thread_;
};

}  // namespace zendra
