#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "app/catalogue/file_row.h"
#include "app/verify/file_hasher.h"

class QLineEdit;
class QMimeData;
class QMenu;
class QTreeWidget;

namespace zendra {

class FileCheckDialog;

// What the file list offers besides its double-click: a context menu on a row (copy the
// link, copy the SHA1, check a local file against the row) and checking a local file
// dropped on the list. What a row holds is read from the catalogue's rows, which the
// list shows one to one. A row whose SHA1 is not 40 hexadecimal digits offers no check.
// One check runs at a time; asking for another raises the running one.
// A catalogue may list one file name in several rows: a dropped file is checked against
// all of them and matches when it matches any.
class FileListChecks : public QObject {
  Q_OBJECT

 public:
  // Asks the user for the file to check; an empty text when none was chosen.
  using FileChooser = std::function<QString(QWidget* parent)>;

  // rows: the catalogue's rows that the list shows, kept up to date by their owner.
  FileListChecks(QTreeWidget& list, QLineEdit& linkEdit, const std::vector<FileRow>& rows);
  ~FileListChecks() override;

  // The context menu of `row` (-1: none), as a right-click shows it.
  std::unique_ptr<QMenu> MenuFor(int row);
  // The rows a dropped file is checked against: those with its file name that offer a
  // check, the selected one first; else the selected one when it offers a check; else none.
  std::vector<int> DropTargets(const QString& fileName) const;
  // Starts checking `path` against `rows` (it matches when it matches any); false when
  // one of them offers no check.
  bool CheckFile(const std::vector<int>& rows, const QString& path);
  FileCheckDialog* RunningCheck() const;

  void SetFileChooser(FileChooser chooser);
  // Further entries of a row's menu, added below the check.
  using MenuEntries = std::function<void(QMenu& menu, int row)>;
  void SetMoreEntries(MenuEntries entries);
  // How a check hashes the file at a path, in place of reading it.
  using HashJobFor = std::function<verify::FileHasher::Job(const QString& path)>;
  void SetHashJob(HashJobFor jobFor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CopyLink(int row);
  void CopySha1(int row);
  void ChooseAndCheck(int row);
  bool OffersCheck(int row) const;
  // The row's cell; the empty text for a row that is not there.
  const Text& CellOf(int row, FileColumn column) const;
  QString LocalFileOf(const QMimeData* data) const;

  QTreeWidget& list_;
  QLineEdit& linkEdit_;
  const std::vector<FileRow>& rows_;
  QObject* viewport_ = nullptr;
  FileChooser chooser_;
  MenuEntries moreEntries_;
  HashJobFor jobFor_;
  QPointer<FileCheckDialog> running_;
};

}  // namespace zendra
