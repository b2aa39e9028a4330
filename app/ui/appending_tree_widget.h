#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTreeWidget>

namespace zendra {

// A tree widget that paints only the rows appended since its last layout. Qt's tree view
// repaints its whole viewport after each layout, so a list filled one row at a time while
// answers arrive painted every row above the new one again, for each row: a third of a
// row's processor time over a network (docs/decisions.md). Any other change, or a layout
// that moved the rows already there, repaints the viewport as before.
// Below its last row it can show one grey line saying why the list ends there.
class AppendingTreeWidget : public QTreeWidget {
  Q_OBJECT

 public:
  explicit AppendingTreeWidget(QWidget* parent = nullptr);
  ~AppendingTreeWidget() override;

  void doItemsLayout() override;

  // The line below the last row, in the placeholder colour; empty for none. The list can
  // be scrolled until the line is in view.
  void SetEndNote(const QString& note);
  const QString& EndNote() const { return endNote_; }
  // Where the line stands in the viewport, scrolled as the rows are.
  QRect EndNoteRect() const;

  // Holding back a layout's repaint sets WA_UpdatesDisabled on the viewport directly, which Qt
  // keeps for itself, and counts on QTreeView::doItemsLayout() asking for that repaint before
  // it returns. Verified with Qt 6.4.2 (Debian 12) and 6.8.2 (Debian 13); with the Qt the
  // program runs with being another version, every layout repaints the whole viewport, as
  // Qt's tree view does.
  static bool PaintsAppendedRowsAlone() noexcept;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;

 private:
  // Where the rows stood, on screen, after the last layout.
  struct Placement {
    int rows = -1;  // -1: not known, or changed other than by appending
    QRect lastRow;
    QSize area;
    int horizontal = 0;
    int vertical = 0;
  };

  Placement PlacementNow(int rows) const;
  void Forget() { laidOut_.rows = -1; }

  Placement laidOut_;
  QString endNote_;
};

}  // namespace zendra
