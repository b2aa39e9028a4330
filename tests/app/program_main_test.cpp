#include "app/program_main.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <utility>
#include <vector>

#include "app/catalogue/fixed_values.h"
#include "app/ui/main_window.h"
#include "platform/http/http_request.h"
#include "platform/http/http_testing.h"
#include "site/sample_site.h"

namespace zendra {
namespace {

MainWindow* OpenMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<MainWindow*>(widget); window && window->isVisible()) {
      return window;
    }
  }
  return nullptr;
}

bool ListsEmpty(MainWindow& window) {
  return window.categoryCombo().count() == 0 && window.productCombo().count() == 0 &&
         window.languageCombo().count() == 0 && window.fileList().topLevelItemCount() == 0 &&
         window.linkEdit().text().isEmpty();
}

// Runs `action` once, the first time the message loop is about to wait for input: the
// start-up is done by then, however long a busy machine took over it. Processing events
// during start-up never waits, so it does not count.
class OnFirstIdle {
 public:
  explicit OnFirstIdle(std::function<void()> action) : action_(std::move(action)) {
    connection_ = QObject::connect(QAbstractEventDispatcher::instance(),
                                   &QAbstractEventDispatcher::aboutToBlock, [this] {
                                     QObject::disconnect(connection_);
                                     // Queued, so the action runs as an event of the loop.
                                     QMetaObject::invokeMethod(qApp, action_, Qt::QueuedConnection);
                                   });
  }
  ~OnFirstIdle() { QObject::disconnect(connection_); }
  OnFirstIdle(const OnFirstIdle&) = delete;
  OnFirstIdle& operator=(const OnFirstIdle&) = delete;

 private:
  std::function<void()> action_;
  QMetaObject::Connection connection_;
};

void CloseMainWindow() {
  if (MainWindow* window = OpenMainWindow()) window->close();
}

// What the program looked like when the window first appeared.
class StartOrder : public QObject {
 public:
  struct Snapshot {
    bool listsEmpty;
    bool picturesShown;
    int fontPixelSize;
  };

  StartOrder() { qApp->installEventFilter(this); }
  ~StartOrder() override { qApp->removeEventFilter(this); }

  std::vector<Snapshot> atShow;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<MainWindow*>(watched);
    if (event->type() == QEvent::Show && window != nullptr) {
      atShow.push_back({ListsEmpty(*window), !window->pictureBox1().pixmap().isNull(),
                        QApplication::font().pixelSize()});
    }
    return false;
  }
};

// The start-up's first request is asked for on a thread of its own, and the window does not
// wait for its answer: it shows, empty, while that request is held.
TEST(ProgramStart, TheWindowShowsWithoutWaitingForTheFirstRequest) {
  std::atomic<int> requests{0};
  std::atomic<bool> heldTooLong{false};
  std::promise<void> answer;
  const std::shared_future<void> answered = answer.get_future().share();
  StartOrder order;
  ScopedFactory<HttpRequest> held([&] {
    if (requests++ == 0 && answered.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
      heldTooLong = true;
    return ObjectRef<HttpRequest>();  // every request fails: start-up runs on empty answers
  });
  OnFirstIdle close([&answer] {
    answer.set_value();
    CloseMainWindow();
  });
  EXPECT_EQ(RunMainWindow(CatalogueBaseUrl()), 0);

  EXPECT_FALSE(heldTooLong) << "the window waited for the held request";
  EXPECT_GE(requests.load(), 1);
  ASSERT_EQ(order.atShow.size(), 1u);
  EXPECT_TRUE(order.atShow[0].listsEmpty);
  // Whatever the desktop's font, the window has the size its layout was drawn for.
  EXPECT_EQ(order.atShow[0].fontPixelSize, MainWindow::kFontPixelSize);
  EXPECT_EQ(OpenMainWindow(), nullptr);
}

// Closed while a request waits for a site that never answers: the program ends then,
// without waiting for the request's time-out, and the site sees the connection go.
TEST(ProgramStart, WindowClosedDuringALoadEndsTheProgramAtOnce) {
  site::SampleSite site;
  ASSERT_TRUE(site.Start());
  std::promise<void> end;
  // The site holds the first request and has the window closed meanwhile; its copy of the
  // future outlives the test's promise.
  site.SetResponder([ended = end.get_future().share()](const site::LoggedRequest&) {
    QMetaObject::invokeMethod(qApp, &CloseMainWindow, Qt::QueuedConnection);
    ended.wait_for(std::chrono::seconds(30));
    return std::optional<site::Reply>();
  });
  // Should the request never come, the window goes anyway and the test fails below.
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, &CloseMainWindow);
  bound.start(std::chrono::seconds(30));
  EXPECT_EQ(RunMainWindow(site.BaseUrl()), 0);
  end.set_value();
  EXPECT_EQ(OpenMainWindow(), nullptr);
  EXPECT_EQ(site.Log().size(), 1u);
}

}  // namespace
}  // namespace zendra
