#pragma once

#include <QPainter>
#include <QWidget>

#include "bench/support/repaint_counter.h"

namespace zendra::bench {

// A shown window that stands for the program's while a worker of its runs: it asks for a
// repaint every 10 ms and counts what it gets (RepaintCounter).
class RepaintCanvas : public QWidget {
 public:
  RepaintCounter repaints{*this};

  RepaintCanvas() {
    resize(890, 400);
    show();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A different fill each time, so that no repaint can be skipped as unchanged.
    QPainter painter(this);
    painter.fillRect(rect(), repaints.Paints() % 2 ? Qt::white : Qt::lightGray);
  }
};

}  // namespace zendra::bench
