#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace zendra::bench {

// Asks a shown widget for a repaint every 10 ms, as a window dragged across it or resized
// does, and counts the repaints it gets and the longest gap between two: the benchmarks
// see through it whether anything keeps the window's thread from painting. The widget may
// go first; the counter then counts no more.
class RepaintCounter : public QObject {
 public:
  explicit RepaintCounter(QWidget& widget) : widget_(&widget) {
    widget.installEventFilter(this);
    connect(&ask_, &QTimer::timeout, this, [this] {
      if (widget_) widget_->update();
    });
    ask_.start(10);
  }
  ~RepaintCounter() override {
    if (widget_) widget_->removeEventFilter(this);
  }
  RepaintCounter(const RepaintCounter&) = delete;
  RepaintCounter& operator=(const RepaintCounter&) = delete;

  void Restart() {
    paints_ = 0;
    longestGapMs_ = 0;
    sinceLast_.invalidate();
  }
  int Paints() const { return paints_; }
  qint64 LongestGapMs() const { return longestGapMs_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) {
      if (sinceLast_.isValid()) longestGapMs_ = std::max(longestGapMs_, sinceLast_.elapsed());
      sinceLast_.start();
      ++paints_;
    }
    return false;
  }

 private:
  QPointer<QWidget> widget_;
  QTimer ask_;
  int paints_ = 0;
  qint64 longestGapMs_ = 0;
  QElapsedTimer sinceLast_;
};

}  // namespace zendra::bench
