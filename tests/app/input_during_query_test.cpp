// The user's input and the window manager's close request while a query runs.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>

#include "tests/app/catalogue_fixture.h"

namespace zendra {
namespace {

// Runs on the window's thread once it next takes in events, as the platform's input would.
template <class Action>
void WhenTheWindowLooks(Action action) {
  QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection);
}

// Done from the site's own thread when a details query arrives, before it is answered.
void OnDetailsQuery(site::SampleSite& site, const std::string& fileId, std::function<void()> act) {
  site.SetResponder([fileId, act](const LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.path == "/Category/GetProduct" && request.body == "id=" + fileId) act();
    return std::nullopt;
  });
}

void Press(QWidget& widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
  QCoreApplication::sendEvent(&widget, &release);
}

void Click(QWidget& widget, QPoint at) {
  const QPointF local(at);
  const QPointF global(widget.mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
  QCoreApplication::sendEvent(&widget, &release);
}

MainWindow* ShownMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<MainWindow*>(widget); window && window->isVisible())
      return window;
  }
  return nullptr;
}

using InputDuringQueryTest = CatalogueTest;

TEST_F(InputDuringQueryTest, PicksAndClicksMadeDuringStartUpActAfterItInOrder) {
  window_.show();
  OnDetailsQuery(site_, "f-2", [this] {
    WhenTheWindowLooks([this] {
      // The second product, picked from the keyboard, then the catalogue's tab.
      Press(window_.productCombo(), Qt::Key_Down);
      QTabBar& tabs = *window_.tabs().tabBar();
      Click(tabs, tabs.tabRect(1).center());
    });
  });

  // What the window shows when start-up's last answer is in, before the input held meanwhile.
  std::vector<std::string> requests;
  int tab = -1;
  int product = -1;
  std::size_t rows = 0;
  OnMainWindowCreated(window_, *catalogue_);
  catalogue_->OnStartedUp([&](const QueryOutcome&) {
    requests = RequestLines();
    tab = window_.tabs().currentIndex();
    product = window_.productCombo().currentIndex();
    rows = Rows(window_.fileList()).size();
  });
  catalogue_->StartUp();
  Settle();
  // Nothing of it acted during start-up: its requests ran undisturbed to the last file.
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back(), "POST /Category/GetProduct id=f-3");
  EXPECT_EQ(tab, 0);
  EXPECT_EQ(product, 0);
  EXPECT_EQ(rows, 3u);

  site_.SetResponder(nullptr);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(window_.productCombo().currentIndex(), 1);
  Settle();
  EXPECT_EQ(RequestLines().back(), "POST /Category/GetLang id=p-2");
  EXPECT_EQ(ComboTexts(window_.languageCombo()), (std::vector<std::string>{"没有数据！"}));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(window_.tabs().currentIndex(), 1);
}

// Until the program has ended, a request the site holds gets no answer: nothing the worker
// does after the close can hang on it. The site's thread waits on its own copy of Answer(),
// which outlives the test's object.
class Unanswered {
 public:
  ~Unanswered() { End(); }
  std::shared_future<void> Answer() const { return ended_; }
  static void Await(const std::shared_future<void>& answer) {
    answer.wait_for(std::chrono::seconds(30));
  }
  void End() {
    if (!done_) end_.set_value();
    done_ = true;
  }

 private:
  std::promise<void> end_;
  std::shared_future<void> ended_ = end_.get_future().share();
  bool done_ = false;
};

// A box that opens while a query runs (a check's or a download's verdict) takes its keys:
// Enter closes it, and the query goes on to its end meanwhile.
TEST_F(InputDuringQueryTest, ABoxOpenedDuringAQueryAnswersItsKeysWhileTheQueryRuns) {
  Unanswered unanswered;
  window_.show();
  bool boxShownDuringTheQuery = false;
  bool boxClosed = false;
  OnDetailsQuery(site_, "f-2", [&, answer = unanswered.Answer()] {
    WhenTheWindowLooks([&] {
      QMessageBox box(QMessageBox::NoIcon, "verdict", "done", QMessageBox::Ok, &window_);
      QTimer::singleShot(0, &box, [&] {
        boxShownDuringTheQuery = catalogue_->Busy();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QWidget* focus = box.focusWidget() != nullptr ? box.focusWidget() : &box;
        QCoreApplication::sendEvent(focus, &enter);
      });
      box.exec();
      boxClosed = true;
      unanswered.End();
    });
    Unanswered::Await(answer);
  });

  StartUp();
  EXPECT_TRUE(boxShownDuringTheQuery);
  EXPECT_TRUE(boxClosed);
  EXPECT_EQ(RequestLines().back(), "POST /Category/GetProduct id=f-3");
  EXPECT_EQ(Rows(window_.fileList()).size(), 3u);
}

TEST_F(InputDuringQueryTest, ACloseRequestEndsStartUpWithoutWaitingForTheRequestInFlight) {
  Unanswered unanswered;
  OnDetailsQuery(site_, "f-2", [answer = unanswered.Answer()] {
    WhenTheWindowLooks([] {
      if (MainWindow* window = ShownMainWindow()) {
        QCloseEvent close;
        QCoreApplication::sendEvent(window->windowHandle(), &close);
      }
    });
    Unanswered::Await(answer);
  });

  EXPECT_EQ(RunMainWindow(site_.BaseUrl()), 0);
  unanswered.End();
  EXPECT_EQ(ShownMainWindow(), nullptr);
  EXPECT_EQ(RequestLines().back(), "POST /Category/GetProduct id=f-2");
}

TEST_F(InputDuringQueryTest, ACloseRequestDuringAPickEndsThePickAndTheProgram) {
  Unanswered unanswered;
  // At the end of start-up the second language is picked; its files are asked for, and
  // the close comes while the list of their ids is.
  site_.SetResponder([answer = unanswered.Answer()](
                         const LoggedRequest& request) -> std::optional<site::Reply> {
    if (request.body == "id=f-3") {
      WhenTheWindowLooks([] {
        if (MainWindow* window = ShownMainWindow()) Press(window->languageCombo(), Qt::Key_Down);
      });
    } else if (request.path == "/Category/GetList" &&
               request.body.find("lang=l-2") != std::string::npos) {
      WhenTheWindowLooks([] {
        if (MainWindow* window = ShownMainWindow()) {
          QCloseEvent close;
          QCoreApplication::sendEvent(window->windowHandle(), &close);
        }
      });
      Unanswered::Await(answer);
    }
    return std::nullopt;
  });

  EXPECT_EQ(RunMainWindow(site_.BaseUrl()), 0);
  unanswered.End();
  EXPECT_EQ(ShownMainWindow(), nullptr);
  EXPECT_EQ(RequestLines().back(), "POST /Category/GetList id=p-1&lang=l-2&filter=true");
}

}  // namespace
}  // namespace zendra
