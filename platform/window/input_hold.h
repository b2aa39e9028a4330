#pragma once

#include <QPointer>
#include <QWidget>

namespace zendra {

// While a query for a window runs, the user's clicks, keys and wheel turns on that window
// (and on its drop-down lists) are kept back, in the order they came, and handed on when
// the hold ends, still in order. Other windows (a message box, a dialog) take their input
// as usual, and a request to close the window acts at once. Only the window's thread may
// make a hold.
class InputHold {
 public:
  explicit InputHold(QWidget& window);
  ~InputHold();
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  class Holder;

 private:
  // Owned by the application: it outlives the hold until it has replayed what it holds.
  QPointer<Holder> holder_;
};

}  // namespace zendra
