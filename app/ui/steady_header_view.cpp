/*
 * Keeps a horizontal header's measured size and layout until something that could change its
 * titles happens. sizeHint() measures once and stores the result in hint_, doItemsLayout() sets
 * laidOut_ after a real layout, and Forget() clears both. Forget() runs on a sort indicator
 * change, on a model swap, on the model's header, column, reset and layout signals, and on font,
 * style and language events.
 */
#include "app/ui/steady_header_view.h"

#include <QAbstractItemModel>
#include <QEvent>

namespace zendra {

SteadyHeaderView::SteadyHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  connect(this, &QHeaderView::sortIndicatorChanged, this, [this] { Forget(); });
}

QSize SteadyHeaderView::sizeHint() const {
  // An invalid QSize, which is the default and what Forget() leaves, means no measurement has been
  // made yet; hint_ is mutable so this const method can fill it.
  if (!hint_.isValid()) hint_ = QHeaderView::sizeHint();
  return hint_;
}

void SteadyHeaderView::setModel(QAbstractItemModel* model) {
  // Setting the same model again keeps the connections and the cache, so no duplicate connections
  // are made.
  if (model == this->model()) return;
  // The old model's connections are dropped first, so signals from a model no longer shown cannot
  // clear this cache.
  for (const QMetaObject::Connection& connection : modelWatch_) disconnect(connection);
  modelWatch_.clear();
  QHeaderView::setModel(model);
  Forget();
  if (!model) return;
  // What the titles say and how many there are.
  const auto forget = [this] { Forget(); };
  modelWatch_ = {
      connect(model, &QAbstractItemModel::headerDataChanged, this, forget),
      connect(model, &QAbstractItemModel::columnsInserted, this, forget),
      connect(model, &QAbstractItemModel::columnsRemoved, this, forget),
      connect(model, &QAbstractItemModel::columnsMoved, this, forget),
      connect(model, &QAbstractItemModel::modelReset, this, forget),
      connect(model, &QAbstractItemModel::layoutChanged, this, forget),
  };
}

void SteadyHeaderView::doItemsLayout() {
  const int columns = model() ? model()->columnCount(rootIndex()) : 0;
  // Skips only after one real layout, while the section count still equals the model's column
  // count and no section sizes from its contents or the width. With three Interactive columns,
  // each added row returns here at once.
  if (laidOut_ && count() == columns && SectionsSizeThemselves()) return;
  QHeaderView::doItemsLayout();
  laidOut_ = true;
}

bool SteadyHeaderView::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LanguageChange:
      Forget();
      break;
    default:
      break;
  }
  return QHeaderView::event(event);
}

void SteadyHeaderView::Forget() {
  hint_ = QSize();
  laidOut_ = false;
}

bool SteadyHeaderView::SectionsSizeThemselves() const {
  // A stretched last section follows the viewport's width, so the header must be laid out again
  // each time.
  if (stretchLastSection()) return false;
  for (int section = 0; section < count(); ++section) {
    const ResizeMode mode = sectionResizeMode(section);
    if (mode == ResizeToContents || mode == Stretch) return false;
  }
  return true;
}

}  // namespace zendra
