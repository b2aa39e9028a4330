#pragma once

#include <QSize>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "app/catalogue/catalogue_view.h"
#include "platform/window/wait_cursor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeWidget;

namespace zendra {

class AppendingTreeWidget;

// The one main window, 窗口: a tab control with the notice and the three pictures on the
// first page and the catalogue controls on the second. It lays the controls out and
// shows the catalogue the browser hands it.
class MainWindow : public QWidget, public CatalogueView {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  QTabWidget& tabs();          // 高级选择夹1
  QLabel& pictureBox1();       // 图片框1
  QLabel& pictureBox2();       // 图片框2
  QLabel& pictureBox3();       // 图片框3
  QComboBox& categoryCombo();  // 组合框1
  QComboBox& productCombo();   // 组合框2
  QComboBox& languageCombo();  // 组合框3
  QTreeWidget& fileList();     // 超级列表框1
  QLineEdit& linkEdit();       // 编辑框1, read-only

  // One grey line in the file list while it has no rows; an empty text removes it.
  void ShowEmptyListNote(const QString& text);
  QString EmptyListNote() const;
  // The grey line below the last row of a file list that broke off; empty for none.
  QString FileListEndNote() const;

  // The catalogue's view: the three combo boxes, the file list and the link edit.
  void FillList(CatalogueList list, const TextArray& items) override;
  void SelectItem(CatalogueList list, std::int32_t index) override;
  void EmptyFileList() override;
  std::int32_t AddRow() override;
  void SetCell(std::int32_t row, std::int32_t column, const Text& text) override;
  // Below the last row, and one line on standard error.
  void ShowFileListBrokenOff(const Text& reason) override;
  void SetLink(const Text& link) override;
  bool CopyToClipboard(const Text& text) override;
  void ShowMessage(const Text& text, const Text& title) override;
  void Repaint() override;
  void SetBusy(bool busy) override;

  // Shown, the window's outer frame, decorations included, stands at its fixed place and
  // size before anything else happens; the window cannot be resized or maximised.
  void setVisible(bool visible) override;

  // The pixel size of the font the form was drawn for: its layout holds at this size only.
  static constexpr int kFontPixelSize = 12;
  // The size of each of the three picture boxes.
  static constexpr QSize kPictureBoxSize{230, 230};

 signals:
  // A left double-click anywhere in the file list's viewport, on a row or on empty space,
  // or Enter on the list, with the selected row (-1 for none).
  void fileListDoubleClicked(std::int32_t row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceControls();
  QComboBox& Combo(CatalogueList list);

  QTabWidget* tabs_;
  QLabel* pictureBox1_;
  QLabel* pictureBox2_;
  QLabel* pictureBox3_;
  QComboBox* categoryCombo_;
  QComboBox* productCombo_;
  QComboBox* languageCombo_;
  AppendingTreeWidget* fileList_;
  QLineEdit* linkEdit_;
  QLabel* emptyListNote_;
  std::optional<WaitCursor> busy_;
  // Whether the file list's last input came from the keyboard rather than the mouse.
  bool keyActivation_ = false;
};

}  // namespace zendra
