#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "app/catalogue/file_row.h"
#include "app/download/image_download.h"

class QMenu;
class QTreeWidget;
class QWidget;

namespace zendra {

class DownloadDialog;
class FileListChecks;

// The file list's 下载到… entry: the row's file is downloaded into a folder the user
// chooses, under its own name, checked against the row's SHA1 as it arrives. A row whose
// link is not http or https, whose SHA1 is not 40 hexadecimal digits or whose size is not
// a byte count offers no download. One download runs at a time.
class FileListDownloads : public QObject {
  Q_OBJECT

 public:
  using FolderChooser = std::function<QString(QWidget* parent)>;
  // Whether an existing file may be replaced, the image or a file in the place of its part
  // that no download left; asked of the user.
  using ReplaceQuestion = std::function<bool(QWidget* parent, const QString& name)>;

  FileListDownloads(FileListChecks& checks, QTreeWidget& list, const std::vector<FileRow>& rows);

  void AddEntry(QMenu& menu, int row);
  bool OffersDownload(int row) const;
  // Starts downloading `row` into `folder`; false when it does not start.
  bool DownloadInto(int row, const QString& folder);
  DownloadDialog* Running() const;

  void SetFolderChooser(FolderChooser chooser);
  void SetReplaceQuestion(ReplaceQuestion question);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Start(int row, const QString& folder, bool replace);

  QTreeWidget& list_;
  // The window was closed: a download that ends afterwards shows no message, which would
  // keep the closing program waiting for a click.
  bool windowClosed_ = false;
  const std::vector<FileRow>& rows_;
  FolderChooser chooser_;
  ReplaceQuestion replace_;
  QPointer<DownloadDialog> running_;
};

// The one message that ends a download: as the image check's for a match or a mismatch,
// an error with the reason otherwise. Returns when the box is closed.
void ShowDownloadResult(QWidget* parent, const QString& fileName, std::size_t row,
                        const std::string& expectedSha1, const download::DownloadResult& result);

}  // namespace zendra
