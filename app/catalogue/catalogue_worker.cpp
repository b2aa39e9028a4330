#include "app/catalogue/catalogue_worker.h"

#include <utility>

namespace zendra {

// The session's view on the worker's thread: each call goes to the window's thread as a
// value. The rows are numbered here as the window will number them, and copied there for
// the window's own use (the links of a double-click, the checks and downloads).
class CatalogueWorker::ForwardingView final : public CatalogueView {
 public:
  explicit ForwardingView(CatalogueWorker& worker) : worker_(worker) {}

  void FillList(CatalogueList list, const TextArray& items) override {
    worker_.Forward([list, items](CatalogueView& view) { view.FillList(list, items); });
  }
  void SelectItem(CatalogueList list, std::int32_t index) override {
    worker_.Forward([list, index](CatalogueView& view) { view.SelectItem(list, index); });
  }
  void EmptyFileList() override {
    rows_ = 0;
    worker_.Forward([&worker = worker_](CatalogueView& view) {
      worker.rows_.clear();
      view.EmptyFileList();
    });
  }
  std::int32_t AddRow() override {
    worker_.Forward([&worker = worker_](CatalogueView& view) {
      worker.rows_.emplace_back();
      view.AddRow();
    });
    return rows_++;
  }
  void SetCell(std::int32_t row, std::int32_t column, const Text& text) override {
    worker_.Forward([&worker = worker_, row, column, text](CatalogueView& view) {
      if (row >= 0 && static_cast<std::size_t>(row) < worker.rows_.size() && column >= 0 &&
          static_cast<std::size_t>(column) < kFileColumns.size())
        worker.rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = text;
      view.SetCell(row, column, text);
    });
  }
  void ShowFileListBrokenOff(const Text& reason) override {
    worker_.Forward([reason](CatalogueView& view) { view.ShowFileListBrokenOff(reason); });
  }
  void SetLink(const Text& link) override {
    worker_.Forward([link](CatalogueView& view) { view.SetLink(link); });
  }
  // The copy of a link is the window's own: it never reaches the worker.
  bool CopyToClipboard(const Text&) override { return false; }
  void ShowMessage(const Text&, const Text&) override {}
  // The window paints by itself while the worker waits.
  void Repaint() override {}
  // The window's busy state follows the queries it asked for (Queue, Deliver).
  void SetBusy(bool) override {}

 private:
  CatalogueWorker& worker_;
  std::int32_t rows_ = 0;
};

CatalogueWorker::CatalogueWorker(Text baseUrl)
    : baseUrl_(std::move(baseUrl)),
      forwarding_(std::make_unique<ForwardingView>(*this)),
      session_(std::make_unique<CatalogueBrowser>(baseUrl_, *forwarding_)),
      thread_([this] { Run(); }) {}

CatalogueWorker::~CatalogueWorker() {
  {
    const std::lock_guard lock(wakeMutex_);
    wake_ = nullptr;
  }
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    queries_.clear();
  }
  cancel_.Cancel();
  queued_.notify_all();
  thread_.join();
}

void CatalogueWorker::Attach(CatalogueView& view, Wake wake) {
  view_ = &view;
  if (unfinished_ > 0) view.SetBusy(true);
  const std::lock_guard lock(wakeMutex_);
  wake_ = std::move(wake);
  // What came before the view did waits for the first delivery.
  if (wake_) wake_();
}

void CatalogueWorker::Detach() {
  view_ = nullptr;
  {
    const std::lock_guard lock(wakeMutex_);
    wake_ = nullptr;
  }
  const std::lock_guard lock(mutex_);
  outbox_.clear();
}

void CatalogueWorker::Deliver() {
  std::deque<ViewCall> calls;
  {
    const std::lock_guard lock(mutex_);
    calls.swap(outbox_);
  }
  for (ViewCall& call : calls) {
    if (view_ == nullptr) return;
    call(*view_);
  }
}

void CatalogueWorker::Forward(ViewCall call) {
  bool first = false;
  {
    const std::lock_guard lock(mutex_);
    first = outbox_.empty();
    outbox_.push_back(std::move(call));
  }
  // Posting the wake is a system call: the window's thread, taking the outbox, must not
  // wait for it. The view cannot go meanwhile: Detach takes this lock first.
  if (!first) return;
  const std::lock_guard lock(wakeMutex_);
  if (wake_) wake_();
}

void CatalogueWorker::Queue(std::function<void(CatalogueBrowser&)> query,
                            std::function<void()> done) {
  if (++unfinished_ == 1 && view_ != nullptr) view_->SetBusy(true);
  const std::lock_guard lock(mutex_);
  queries_.push_back([this, query = std::move(query), done = std::move(done)]() mutable {
    query(*session_);
    Forward([this, done = std::move(done)](CatalogueView& view) {
      if (done) done();
      if (--unfinished_ == 0) view.SetBusy(false);
    });
  });
  queued_.notify_one();
}

void CatalogueWorker::Run() {
  const TransferCancel::Scope cancellable(cancel_);
  for (;;) {
    std::function<void()> query;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return stopping_ || !queries_.empty(); });
      if (stopping_) return;
      query = std::move(queries_.front());
      queries_.pop_front();
    }
    query();
  }
}

void CatalogueWorker::StartUp() {
  auto homePage = std::make_shared<QueryOutcome>();
  Queue(
      [homePage](CatalogueBrowser& session) {
        *homePage = session.LoadHomePage();
        session.LoadProducts();
        session.LoadLanguages();
      },
      [this, homePage] {
        if (startedUp_) startedUp_(*homePage);
      });
}

void CatalogueWorker::Pick(CatalogueList list, std::int32_t index) {
  Queue(
      [list, index](CatalogueBrowser& session) {
        switch (list) {
          case CatalogueList::Categories:
            session.OnCategorySelected(index);
            break;
          case CatalogueList::Products:
            session.OnProductSelected(index);
            break;
          case CatalogueList::Languages:
            session.OnLanguageSelected(index);
            break;
        }
      },
      {});
}

void CatalogueWorker::OnStartedUp(std::function<void(const QueryOutcome&)> handler) {
  startedUp_ = std::move(handler);
}

}  // namespace zendra
