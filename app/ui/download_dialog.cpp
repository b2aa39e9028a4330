/*
 * Runs one image download on a FileHasher worker and reports on it in a progress dialog. A timer
 * calls ShowProgress() on each tick to read the worker's byte count and rewrite the bar and the
 * label. The worker writes the outcome into the shared result_ and queues Finish() onto the
 * dialog's thread. Finish() hides the dialog, schedules its deletion and then passes on any result
 * that was not cancelled. Stop() clears the callback first, so a Finish() that comes later calls
 * nothing.
 */
#include "app/ui/download_dialog.h"

#include <QFileInfo>

#include "app/ui/file_check_dialog.h"
#include "app/ui/worker_progress_dialog.h"

namespace zendra {
namespace {

// "1:05" or "1:02:05".
QString Duration(qint64 seconds) {
  // Minutes wrap at 60 so that the hours carry them. For 3725 seconds this part is "2:05"; past an
  // hour it is padded to "02:05" behind "1:".
  const QString minutesAndSeconds =
      QStringLiteral("%1:%2").arg((seconds / 60) % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
  if (seconds < 3600) return minutesAndSeconds;
  return QStringLiteral("%1:").arg(seconds / 3600) +
         minutesAndSeconds.rightJustified(5, QLatin1Char('0'));
}

}  // namespace

DownloadDialog::DownloadDialog(download::DownloadJob job, Done onDone, QWidget* parent)
    : QProgressDialog(parent),
      job_(std::move(job)),
      onDone_(std::move(onDone)),
      result_(std::make_shared<download::DownloadResult>()) {
  SetUpWorkerProgressDialog(*this, QStringLiteral("downloadDialog"), QString::fromUtf8("下载文件"));
  connect(this, &QProgressDialog::canceled, this, &DownloadDialog::Stop);
  connect(&ticker_, &QTimer::timeout, this, &DownloadDialog::ShowProgress);
  ticker_.start(kProgressTickMilliseconds);
  worker_ = std::make_unique<verify::FileHasher>(
      [job = job_, result = result_](verify::HashControl& control) {
        *result = download::DownloadImage(job, control);
        verify::HashResult done;
        // Only a cancel is carried into the hasher's status. Every other outcome, failures
        // included, reports Done, and its details are read from result_.
        done.status = result->status == download::DownloadStatus::Cancelled
                          ? verify::HashStatus::Cancelled
                          : verify::HashStatus::Done;
        return done;
      },
      [this](const verify::HashResult&) {
        // From the worker: the window's thread takes over. The worker hands nothing over
        // once it is gone, before this dialog.
        QMetaObject::invokeMethod(
            this, [this] { Finish(); }, Qt::QueuedConnection);
      });
  ShowProgress();
}

// Released in the body, so the worker is gone before any member or the QProgressDialog base is
// torn down.
DownloadDialog::~DownloadDialog() { worker_.reset(); }

void DownloadDialog::ShowProgress() {
  if (!worker_) return;
  const double done = static_cast<double>(worker_->BytesDone());
  const double total = static_cast<double>(job_.size);
  // The speed counts from the first bytes seen in the part, past any found there from an
  // earlier download.
  if (!clock_.isValid() && done > 0) {
    clock_.start();
    doneAtStart_ = done;
  }
  const double seconds = clock_.isValid() ? static_cast<double>(clock_.elapsed()) / 1000.0 : 0;
  // Scaled to kProgressSteps. With a size of zero the bar stays where it was.
  if (total > 0) setValue(static_cast<int>(done / total * kProgressSteps));
  QString text = QString::fromUtf8("正在下载 %1…\n%2 / %3")
                     .arg(QFileInfo(QString::fromStdString(job_.path)).fileName(), ByteCount(done),
                          ByteCount(total));
  // Speed waits for half a second and some new bytes, which also keeps the division from zero. For
  // example, 30 MB more in 3 s shows 10 MB a second, and 70 MB left then shows "0:07".
  if (seconds > 0.5 && done > doneAtStart_) {
    const double perSecond = (done - doneAtStart_) / seconds;
    text += QString::fromUtf8("，每秒 %1，剩余 %2")
                .arg(ByteCount(perSecond))
                .arg(Duration(static_cast<qint64>((total - done) / perSecond)));
  }
  setLabelText(text);
}

void DownloadDialog::Finish() {
  ticker_.stop();
  // Copied out and cleared before the callback runs, so it runs once, with the dialog already
  // hidden.
  const Done onDone = onDone_;
  onDone_ = nullptr;
  hide();
  deleteLater();
  if (onDone && result_->status != download::DownloadStatus::Cancelled) onDone(*result_);
}

void DownloadDialog::Stop() {
  ticker_.stop();
  onDone_ = nullptr;
  // Cancel only asks the worker to stop; the dialog closes at once without waiting for it.
  if (worker_) worker_->Cancel();
  close();
}

}  // namespace zendra
