#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/download/image_download.h"
#include "app/verify/file_hasher.h"

namespace zendra {

// Downloads one image on a worker thread while this dialog shows the bytes done of the
// catalogue's size, the speed, the time left and a Cancel button. Not modal: the window
// behind it repaints and takes input. Cancel closes it at once and the worker stops
// within 50 ms, leaving the part for the next download. It deletes itself when closed;
// `onDone` runs on the window's thread once the download ended, never after a cancel.
class DownloadDialog : public QProgressDialog {
  Q_OBJECT

 public:
  using Done = std::function<void(const download::DownloadResult&)>;

  DownloadDialog(download::DownloadJob job, Done onDone, QWidget* parent);
  ~DownloadDialog() override;

 private:
  void ShowProgress();
  void Finish();
  void Stop();

  download::DownloadJob job_;
  Done onDone_;
  QTimer ticker_;
  QElapsedTimer clock_;  // since the first bytes seen in the part
  double doneAtStart_ = 0;
  // Written by the worker before it hands over; read on the window's thread after.
  std::shared_ptr<download::DownloadResult> result_;
  std::unique_ptr<verify::FileHasher> worker_;
};

}  // namespace zendra
