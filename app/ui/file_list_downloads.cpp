/*
 * Adds a download entry to the file list's context menu and runs one download at a time from a row
 * into a folder the user chooses. The constructor hooks AddEntry into FileListChecks' extra menu
 * entries. Start turns the row's link, SHA1 and size cells into a DownloadJob whose path is the
 * folder joined with the name download::SafeFileName makes of the row's file name. An existing
 * target, or a foreign part file the download reports, is replaced only after the replace question
 * says yes; the second case restarts Start with replace set. The dialog's result goes to
 * ShowDownloadResult unless this object is gone or the window was closed.
 */
#include "app/ui/file_list_downloads.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTreeWidget>

#include "app/download/catalogue_cells.h"
#include "app/download/file_name.h"
#include "app/ui/download_dialog.h"
#include "app/ui/file_list_checks.h"
#include "app/ui/verdict_message.h"
#include "app/verify/sha1_text.h"
#include "platform/window/controls.h"
#include "platform/window/qt_text.h"

namespace zendra {
namespace {

// This is the default folder chooser. An empty result, as from a cancelled dialog, makes the menu
// entry do nothing.
QString ChooseFolder(QWidget* parent) {
  return QFileDialog::getExistingDirectory(parent, QString::fromUtf8("选择下载到的文件夹"));
}

// This is the default replace question. No is the default button, and any way of closing the box
// other than Yes counts as a refusal. Plain text makes the file name show literally.
bool AskReplace(QWidget* parent, const QString& name) {
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromUtf8("下载文件"));
  box.setTextFormat(Qt::PlainText);
  box.setIcon(QMessageBox::Question);
  box.setText(QString::fromUtf8("%1 已存在。要替换它吗？").arg(name));
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box.setDefaultButton(QMessageBox::No);
  RunMessageBox(box);
  return box.result() == QMessageBox::Yes;
}

// The download and verify parsers take UTF-8, so cells are converted through QString.
std::string Utf8Of(const Text& cell) { return ToQString(cell).toStdString(); }

}  // namespace

FileListDownloads::FileListDownloads(FileListChecks& checks, QTreeWidget& list,
                                     const std::vector<FileRow>& rows)
    : QObject(&list), list_(list), rows_(rows), chooser_(ChooseFolder), replace_(AskReplace) {
  // The checks' menu calls AddEntry for each row menu it builds, below its own check entry.
  checks.SetMoreEntries([this](QMenu& menu, int row) { AddEntry(menu, row); });
  list.window()->installEventFilter(this);
}

bool FileListDownloads::eventFilter(QObject* watched, QEvent* event) {
  // The filter only records the close; passing on the base result lets the window close as usual.
  if (event->type() == QEvent::Close && watched == list_.window()) windowClosed_ = true;
  return QObject::eventFilter(watched, event);
}

void FileListDownloads::SetFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

void FileListDownloads::SetReplaceQuestion(ReplaceQuestion question) {
  replace_ = std::move(question);
}

DownloadDialog* FileListDownloads::Running() const {
  // A dialog that still exists but is hidden does not count as running, so a new download may
  // start once it is no longer visible.
  return running_ && running_->isVisible() ? running_.data() : nullptr;
}

bool FileListDownloads::OffersDownload(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  const FileRow& file = rows_[static_cast<std::size_t>(row)];
  const std::string link = Utf8Of(file.Cell(FileColumn::Link));
  // These are the same three parses Start later unwraps with `*`. Start calls this first, so the
  // optionals it dereferences are known to hold values.
  return download::IsWebLink(link) && verify::ParseSha1(Utf8Of(file.Cell(FileColumn::Sha1))) &&
         download::ByteCount(Utf8Of(file.Cell(FileColumn::Size)));
}

void FileListDownloads::AddEntry(QMenu& menu, int row) {
  // The action captures the row index and checks OffersDownload again when triggered, because the
  // rows may have changed since the menu was built.
  QAction* action = menu.addAction(QString::fromUtf8("下载到…"), this, [this, row] {
    if (!OffersDownload(row)) return;
    const QString folder = chooser_ ? chooser_(list_.window()) : QString();
    if (!folder.isEmpty()) DownloadInto(row, folder);
  });
  // A row that offers no download still shows the entry, disabled.
  action->setEnabled(OffersDownload(row));
}

bool FileListDownloads::DownloadInto(int row, const QString& folder) {
  return Start(row, folder, false);
}

bool FileListDownloads::Start(int row, const QString& folder, bool replace) {
  // A second request raises and focuses the running dialog instead of starting another download.
  if (Running()) {
    running_->raise();
    running_->activateWindow();
    return false;
  }
  if (!OffersDownload(row)) return false;
  const FileRow& file = rows_[static_cast<std::size_t>(row)];
  QWidget* window = list_.window();
  const std::string siteName = Utf8Of(file.Cell(FileColumn::FileName));
  const QString name = QString::fromStdString(download::SafeFileName(siteName));
  // The file name yields nothing that can be saved. This is reported as a failure with row 0 and
  // no expected SHA1, and nothing starts.
  if (name.isEmpty()) {
    download::DownloadResult refused;
    refused.reason = "the site names the file \"" + siteName + "\", which cannot be saved";
    ShowDownloadResult(window, QString::fromStdString(siteName), 0, {}, refused);
    return false;
  }
  download::DownloadJob job;
  job.url = Utf8Of(file.Cell(FileColumn::Link));
  job.sha1 = *verify::ParseSha1(Utf8Of(file.Cell(FileColumn::Sha1)));
  job.size = *download::ByteCount(Utf8Of(file.Cell(FileColumn::Size)));
  // QFile::encodeName gives the path in the local file-system encoding.
  job.path = QFile::encodeName(QDir(folder).filePath(name)).toStdString();
  job.replace = replace;
  // QFileInfo::exists follows symbolic links, so the isSymLink test also catches a dangling link
  // at the target path.
  if (!replace && (QFileInfo::exists(QString::fromStdString(job.path)) ||
                   QFileInfo(QString::fromStdString(job.path)).isSymLink())) {
    if (!replace_ || !replace_(window, name)) return false;
    job.replace = true;
  }
  // The SHA1 is copied here because job is moved into the dialog below.
  const std::string expected = job.sha1;
  // The verdict shows 1-based row numbers: row 0 appears as 1.
  const auto shownRow = static_cast<std::size_t>(row) + 1;
  running_ = new DownloadDialog(
      std::move(job),
      [self = QPointer<FileListDownloads>(this), window = QPointer<QWidget>(window), name, shownRow,
       row, folder, expected](const download::DownloadResult& result) {
        // The guarded pointers make the callback do nothing once this object has been deleted.
        if (!self || self->windowClosed_) return;
        // A file in the place of the part that no download left is replaced only when the
        // user says so, as the image itself.
        if (result.foreignPart && self->replace_) {
          // A yes restarts with replace set, which skips the existence question; a no ends
          // silently.
          if (self->replace_(window, name + QStringLiteral(".part")))
            self->Start(row, folder, true);
          return;
        }
        ShowDownloadResult(window, name, shownRow, expected, result);
      },
      window);
  running_->show();
  return true;
}

void ShowDownloadResult(QWidget* parent, const QString& fileName, std::size_t row,
                        const std::string& expectedSha1, const download::DownloadResult& result) {
  switch (result.status) {
    // A cancelled download shows no message at all.
    case download::DownloadStatus::Cancelled:
      return;
    case download::DownloadStatus::Complete:
    case download::DownloadStatus::Mismatch: {
      verify::Verdict verdict;
      verdict.kind = result.status == download::DownloadStatus::Complete
                         ? verify::VerdictKind::Match
                         : verify::VerdictKind::Mismatch;
      // The verdict expects a single entry: the row's SHA1 paired with its 1-based row number.
      verdict.expected = {{expectedSha1, row}};
      verdict.actual = result.sha1;
      ShowVerdict(parent, fileName, verdict);
      return;
    }
    case download::DownloadStatus::Failed:
      break;
  }
  QMessageBox box(parent);
  box.setObjectName(QStringLiteral("downloadFailure"));
  box.setWindowTitle(QString::fromUtf8("下载结果"));
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.setIcon(QMessageBox::Critical);
  QString text =
      QString::fromUtf8("无法下载 %1：\n%2").arg(fileName, QString::fromStdString(result.reason));
  // A note is added about what was left of the name.part file, with result.bytes where bytes
  // remain. PartLeft::None adds nothing.
  switch (result.part) {
    case download::PartLeft::Kept:
      text += QString::fromUtf8("\n\n已下载的 %1 字节保留在 %2.part 中，下次下载从那里继续。")
                  .arg(result.bytes)
                  .arg(fileName);
      break;
    case download::PartLeft::CutBack:
      text += QString::fromUtf8("\n\n%2.part 已截回到确知写入磁盘的 %1 字节，下次下载从那里继续。")
                  .arg(result.bytes)
                  .arg(fileName);
      break;
    case download::PartLeft::Removed:
      text += QString::fromUtf8("\n\n%1.part 中没有确知写入磁盘的内容，已删除。").arg(fileName);
      break;
    case download::PartLeft::Disowned:
      text += QString::fromUtf8("\n\n%1.part 既无法截回也无法删除；以后的下载不会再使用它。")
                  .arg(fileName);
      break;
    case download::PartLeft::None:
      break;
  }
  box.setText(text);
  box.setStandardButtons(QMessageBox::Ok);
  RunMessageBox(box);
}

}  // namespace zendra
