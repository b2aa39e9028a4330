#include "platform/window/paint_events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <chrono>

#include "platform/window/input_hold.h"

namespace zendra {
namespace {

using Clock = std::chrono::steady_clock;

// One frame of a 60 Hz display.
constexpr auto kFrame = std::chrono::milliseconds(16);

Clock::time_point lastPaint;
bool paintOwed = false;

}  // namespace

void ProcessPaintEvents() {
  paintOwed = false;
  lastPaint = Clock::now();
  if (QCoreApplication::instance() == nullptr) return;
  // Under a hold, input is taken from the platform now and kept in order; left queued, some
  // platforms deliver it late or not at all.
  const InputHold::Intake intake;
  QCoreApplication::processEvents(InputHold::Active() ? QEventLoop::AllEvents
                                                      : QEventLoop::ExcludeUserInputEvents);
  // The list lays its new rows out in that same round and only then asks for their paint,
  // which the round no longer delivers: left queued, it came after the next answer, in the
  // way of the request after it. Qt's repaint manager posts that request to the window as an
  // UpdateRequest (verified with Qt 6.4.2 and 6.8.2); with other versions a second round
  // delivers whatever was posted in the first.
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
#else
  QCoreApplication::processEvents(InputHold::Active() ? QEventLoop::AllEvents
                                                      : QEventLoop::ExcludeUserInputEvents);
#endif
}

void ScheduleRepaint() { paintOwed = true; }

bool ProcessPaintEventsAtFramePace() {
  // Without a paint owed, taking in events costs next to nothing.
  if (paintOwed && Clock::now() - lastPaint < kFrame) return false;
  if (paintOwed) {
    ProcessPaintEvents();
    return true;
  }
  if (QCoreApplication::instance() == nullptr) return false;
  const InputHold::Intake intake;
  QCoreApplication::processEvents(InputHold::Active() ? QEventLoop::AllEvents
                                                      : QEventLoop::ExcludeUserInputEvents);
  return false;
}

void FinishFramePacedPaint() {
  if (paintOwed) ProcessPaintEvents();
}

}  // namespace zendra
