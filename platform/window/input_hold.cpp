#include "platform/window/input_hold.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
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
  explicit Holder(QWidget& window) : window_(&window) {}

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (!IsUserInput(event->type()) || !ForTheWindow(receiver)) return false;
    held.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
    return true;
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
  holder_ = std::make_unique<Holder>(window);
  QCoreApplication::instance()->installEventFilter(holder_.get());
}

InputHold::~InputHold() {
  if (!holder_ || QCoreApplication::instance() == nullptr) return;
  QCoreApplication::instance()->removeEventFilter(holder_.get());
  // Posted, not sent: a held pick that starts a query of its own must not run before the
  // input held with it has been queued behind it; that query's hold takes the rest again.
  for (Holder::HeldEvent& held : holder_->held) {
    if (held.receiver) QCoreApplication::postEvent(held.receiver, held.event.release());
  }
}

}  // namespace zendra
