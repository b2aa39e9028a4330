#include "app/ui/file_check_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <array>

#include "app/ui/worker_progress_dialog.h"

namespace zendra {

QString ByteCount(double bytes) {
  static constexpr std::array<const char*, 5> kUnits{"B", "KiB", "MiB", "GiB", "TiB"};
  std::size_t unit = 0;
  while (bytes >= 1024 && unit + 1 < kUnits.size()) {
    bytes /= 1024;
    ++unit;
  }
  return QString::number(bytes, 'f', unit == 0 ? 0 : 1) + QStringLiteral(" ") +
         QString::fromLatin1(kUnits[unit]);
}

FileCheckDialog::FileCheckDialog(const QString& path, std::vector<verify::Expected> expected,
                                 Checked onChecked, QWidget* parent)
    : FileCheckDialog(path, std::move(expected), std::move(onChecked), parent,
                      [file = QFile::encodeName(path).toStdString()](verify::HashControl& control) {
                        return verify::HashFileSha1(file, control);
                      }) {}

FileCheckDialog::FileCheckDialog(const QString& path, std::vector<verify::Expected> expected,
                                 Checked onChecked, QWidget* parent, verify::FileHasher::Job job)
    : QProgressDialog(parent),
      path_(path),
      expected_(std::move(expected)),
      onChecked_(std::move(onChecked)) {
  SetUpWorkerProgressDialog(*this, QStringLiteral("fileCheckDialog"),
                            QString::fromUtf8("校验本地文件"));
  connect(this, &QProgressDialog::canceled, this, &FileCheckDialog::Stop);
  connect(&ticker_, &QTimer::timeout, this, &FileCheckDialog::ShowProgress);
  ticker_.start(kProgressTickMilliseconds);
  clock_.start();
  hasher_ = std::make_unique<verify::FileHasher>(
      std::move(job), [this](const verify::HashResult& result) {
        // From the worker: the window's thread takes over. The hasher stops handing over
        // results when it goes, before this dialog, so `this` is alive here; an event
        // still queued when the dialog goes goes with it.
        QMetaObject::invokeMethod(
            this, [this, result] { Finish(result); }, Qt::QueuedConnection);
      });
  ShowProgress();
}

FileCheckDialog::~FileCheckDialog() {
  // First: from here on the worker hands nothing to this dialog. It is not waited for.
  hasher_.reset();
}

void FileCheckDialog::ShowProgress() {
  if (!hasher_) return;
  const double done = static_cast<double>(hasher_->BytesDone());
  const double total = static_cast<double>(hasher_->TotalBytes());
  const double seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
  if (total > 0) setValue(static_cast<int>(done / total * kProgressSteps));
  QString text = QString::fromUtf8("正在计算 %1 的 SHA1…\n").arg(QFileInfo(path_).fileName());
  // The bar shows the share in percent.
  text += total > 0 ? QString::fromUtf8("%1 / %2").arg(ByteCount(done), ByteCount(total))
                    : ByteCount(done);
  if (seconds > 0) text += QString::fromUtf8("，每秒 %1").arg(ByteCount(done / seconds));
  setLabelText(text);
}

void FileCheckDialog::Finish(const verify::HashResult& result) {
  ticker_.stop();
  const verify::Verdict verdict = verify::Judge(result, expected_);
  // The message comes after this dialog has gone, so that only one of them is on screen.
  const Checked onChecked = onChecked_;
  onChecked_ = nullptr;
  // Not close(): that reads as a cancel.
  hide();
  deleteLater();
  if (onChecked && verdict.kind != verify::VerdictKind::Cancelled) onChecked(verdict);
}

void FileCheckDialog::Stop() {
  ticker_.stop();
  onChecked_ = nullptr;
  if (hasher_) hasher_->Cancel();
  close();
}

}  // namespace zendra
