#pragma once

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace zendra::bench {

// A shown window that asks for a repaint every 10 ms, as one being dragged or resized
// does, and counts its repaints and the longest gap between two: the app_* benchmarks see
// through it whether a worker keeps the window's thread from painting.
class RepaintCanvas : public QWidget {
 public:
  int paints = 0;
  qint64 longestGap = 0;
  QElapsedTimer sinceLast;

  RepaintCanvas() {
    resize(890, 400);
    show();
    connect(&ask_, &QTimer::timeout, this, [this] { update(); });
    ask_.start(10);
  }

  void Restart() {
    paints = 0;
    longestGap = 0;
    sinceLast.invalidate();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), paints % 2 ? Qt::white : Qt::lightGray);
    if (sinceLast.isValid()) longestGap = std::max(longestGap, sinceLast.elapsed());
    sinceLast.start();
    ++paints;
  }

 private:
  QTimer ask_;
};

}  // namespace zendra::bench
