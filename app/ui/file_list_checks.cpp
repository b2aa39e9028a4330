/*
 * Adds a context menu and file drops to a file list, and both lead to a SHA1 check of a local file
 * in a FileCheckDialog. The menu copies a row's link or SHA1, or asks for a file to check against
 * the row. A drop picks its target rows by comparing the file's name with the rows' file-name
 * cells, and falls back on the selected row. CheckFile() collects each target's SHA1 with its row
 * number plus one, runs one dialog at a time and has the verdict shown over the list's window.
 * Rows are read from the vector held by reference and indexed by the list's row numbers.
 */
#include "app/ui/file_list_checks.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include "app/ui/file_check_dialog.h"
#include "app/ui/verdict_message.h"
#include "app/verify/sha1_text.h"
#include "platform/window/controls.h"
#include "platform/window/qt_text.h"

namespace zendra {
namespace {

QString ChooseFile(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, QString::fromUtf8("选择要校验的文件"));
}

}  // namespace

FileListChecks::FileListChecks(QTreeWidget& list, QLineEdit& linkEdit,
                               const std::vector<FileRow>& rows)
    : QObject(&list), list_(list), linkEdit_(linkEdit), rows_(rows), chooser_(ChooseFile) {
  list_.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = list_.indexAt(at);
    if (!index.isValid()) return;
    const auto menu = MenuFor(index.row());
    // The menu lives until exec() returns, and the unique_ptr then deletes it.
    menu->exec(list_.viewport()->mapToGlobal(at));
  });
  viewport_ = list_.viewport();
  // Drags arrive at the viewport, not at the tree itself, so the filter is installed there.
  list_.viewport()->setAcceptDrops(true);
  list_.viewport()->installEventFilter(this);
}

FileListChecks::~FileListChecks() = default;

void FileListChecks::SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

void FileListChecks::SetMoreEntries(MenuEntries entries) { moreEntries_ = std::move(entries); }

void FileListChecks::SetHashJob(HashJobFor jobFor) { jobFor_ = std::move(jobFor); }

FileCheckDialog* FileListChecks::RunningCheck() const {
  // A finished dialog hides at once and goes when the event loop next gets to it.
  return running_ && running_->isVisible() ? running_.data() : nullptr;
}

const Text& FileListChecks::CellOf(int row, FileColumn column) const {
  static const Text none;
  // Negative or too large rows read as an empty cell.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return none;
  return rows_[static_cast<std::size_t>(row)].Cell(column);
}

bool FileListChecks::OffersCheck(int row) const {
  // A row offers a check only when its SHA1 cell parses as a digest. An empty or malformed cell
  // disables the menu entry and makes drops aimed at that row be refused.
  return verify::ParseSha1(ToQString(CellOf(row, FileColumn::Sha1)).toStdString()).has_value();
}

std::unique_ptr<QMenu> FileListChecks::MenuFor(int row) {
  auto menu = std::make_unique<QMenu>(&list_);
  menu->setObjectName(QStringLiteral("fileListMenu"));
  const bool isRow = row >= 0 && row < static_cast<int>(rows_.size());
  QAction* link =
      menu->addAction(QString::fromUtf8("复制下载链接"), this, [this, row] { CopyLink(row); });
  QAction* sha1 =
      menu->addAction(QString::fromUtf8("复制 SHA1"), this, [this, row] { CopySha1(row); });
  QAction* check = menu->addAction(QString::fromUtf8("校验本地文件…"), this,
                                   [this, row] { ChooseAndCheck(row); });
  link->setEnabled(isRow);
  // Copying needs only a non-empty cell, while checking needs one that parses.
  sha1->setEnabled(isRow && !CellOf(row, FileColumn::Sha1).empty());
  check->setEnabled(isRow && OffersCheck(row));
  // Extra entries follow the three built-in ones and are given the same row.
  if (moreEntries_) moreEntries_(*menu, row);
  return menu;
}

void FileListChecks::CopyLink(int row) {
  // The double-click's copy, without its message box.
  const Text& link = CellOf(row, FileColumn::Link);
  SetText(linkEdit_, link);
  SetClipboardText(link);
}

void FileListChecks::CopySha1(int row) { SetClipboardText(CellOf(row, FileColumn::Sha1)); }

void FileListChecks::ChooseAndCheck(int row) {
  if (!OffersCheck(row)) return;
  // With no chooser, or a cancelled choice, the path is empty and nothing runs.
  const QString path = chooser_ ? chooser_(list_.window()) : QString();
  if (!path.isEmpty()) CheckFile({row}, path);
}

bool FileListChecks::CheckFile(const std::vector<int>& rows, const QString& path) {
  // Only one check runs at a time: a second request brings the running dialog forward and returns
  // false.
  if (RunningCheck()) {
    running_->raise();
    running_->activateWindow();
    return false;
  }
  if (rows.empty()) return false;
  std::vector<verify::Expected> expected;
  for (const int row : rows) {
    // One row without a parsable SHA1 refuses the whole check.
    if (!OffersCheck(row)) return false;
    expected.push_back({ToQString(CellOf(row, FileColumn::Sha1)).toStdString(),
                        static_cast<std::size_t>(row) + 1});
  }
  const QString shownName = QFileInfo(path).fileName();
  QWidget* window = list_.window();
  // Held through QPointer, which reads null if the window is deleted before the verdict arrives.
  auto onChecked = [window = QPointer<QWidget>(window), shownName](const verify::Verdict& verdict) {
    ShowVerdict(window, shownName, verdict);
  };
  // jobFor_, when set, supplies the hashing job for this path in place of reading the file
  // directly.
  running_ = jobFor_ ? new FileCheckDialog(path, std::move(expected), std::move(onChecked), window,
                                           jobFor_(path))
                     : new FileCheckDialog(path, std::move(expected), std::move(onChecked), window);
  running_->show();
  return true;
}

std::vector<int> FileListChecks::DropTargets(const QString& fileName) const {
  const int selected = GetCurrentSelection(list_);
  std::vector<int> named;
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    if (ToQString(CellOf(row, FileColumn::FileName)) == fileName) {
      named.push_back(row);
    }
  }
  if (named.empty()) {
    // With no row of that name, only the selected row is tried. A file of any other name dropped
    // while row 2 is selected is checked against row 2 alone.
    if (OffersCheck(selected)) return {selected};
    return {};
  }
  std::vector<int> targets;
  for (const int row : named) {
    if (!OffersCheck(row)) continue;
    // The row the user chose comes first: the one named when the file matches several.
    if (row == selected) {
      // Named rows 1, 4 and 6, with 4 selected, give 4, 1, 6.
      targets.insert(targets.begin(), row);
    } else {
      targets.push_back(row);
    }
  }
  return targets;
}

QString FileListChecks::LocalFileOf(const QMimeData* data) const {
  // Exactly one URL naming a local file that is not a directory; anything else gives an empty path
  // and is refused.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return {};
  const QString path = url.toLocalFile();
  return QFileInfo(path).isDir() ? QString() : path;
}

bool FileListChecks::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the pointer kept at the start: while the list is destroyed its viewport
  // still sends events, and the list may no longer be asked for anything.
  if (watched != viewport_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Refused here already, so the pointer tells the user before the drop.
      auto* drag = static_cast<QDropEvent*>(event);
      const QString path = LocalFileOf(drag->mimeData());
      if (!path.isEmpty() && !DropTargets(QFileInfo(path).fileName()).empty()) {
        drag->acceptProposedAction();
      } else {
        drag->ignore();
      }
      // Consumed either way, so the viewport's own drag handling never sees the event.
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QString path = LocalFileOf(drop->mimeData());
      const std::vector<int> rows =
          path.isEmpty() ? std::vector<int>() : DropTargets(QFileInfo(path).fileName());
      if (rows.empty()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      // Shows which row the file is checked against first; a selected row of its name
      // stays selected.
      list_.setCurrentItem(list_.topLevelItem(rows.front()));
      // If a check is already running, the drop is still accepted, and CheckFile() raises the
      // running dialog instead.
      CheckFile(rows, path);
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace zendra
