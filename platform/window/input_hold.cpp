#include "platform/window/input_hold.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <utility>
#include <vector>

namespace zendra {
namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

// The widget a receiver stands for: itself, or the widget a top-level QWindow shows.
QWidget* WidgetOf(QObject* receiver) {
  if (receiver->isWidgetType()) return static_cast<QWidget*>(receiver);
  if (!receiver->isWindowType()) return nullptr;
  const auto* window = static_cast<QWindow*>(receiver);
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->windowHandle() == window) return widget;
  return nullptr;
}

}  // namespace

// Sits in front of every receiver of the application while the hold lasts. Input is held at
// the first receiver that sees it (for the platform's input, the top-level window), so that
// handing it on later runs the toolkit's own dispatch to the widget under the pointer or
// with the focus, as if it had just arrived.
class InputHold::Holder : public QObject {
 public:
  explicit Holder(QWidget& window) : QObject(QCoreApplication::instance()), window_(&window) {}

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!IsUserInput(event->type()) || !ForTheWindow(receiver)) return false;
    held.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    return true;
  }

  // Hands the held input on, in order, and goes. Sent from the event loop, not from where
  // the hold ended: a held pick may start a query, whose own hold then takes the rest.
  void Replay() {
    QCoreApplication::instance()->removeEventFilter(this);
    std::vector<HeldEvent> replayed = std::move(held);
    for (HeldEvent& one : replayed)
      if (one.receiver) QCoreApplication::sendEvent(one.receiver, one.event.get());
    deleteLater();
  }

  struct HeldEvent {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
  };
  std::vector<HeldEvent> held;

 private:
  // The window itself, its controls and the pop-ups they open; not another window it owns.
  bool ForTheWindow(QObject* receiver) const {
    for (QWidget* widget = WidgetOf(receiver); widget != nullptr; widget = widget->parentWidget()) {
      if (widget == window_) return true;
      if (widget->isWindow() && widget->windowType() != Qt::Popup) return false;
    }
    return false;
  }

  QPointer<QWidget> window_;
};

InputHold::InputHold(QWidget& window) {
  if (QCoreApplication::instance() == nullptr) return;
  holder_ = new Holder(window);
  QCoreApplication::instance()->installEventFilter(holder_);
}

InputHold::~InputHold() {
  if (!holder_) return;
  // Input that comes before the replay is held too, so that none overtakes the held input
  // (a button's release its press).
  Holder* holder = holder_;
  QMetaObject::invokeMethod(holder, [holder] { holder->Replay(); }, Qt::QueuedConnection);
}

}  // namespace zendra
