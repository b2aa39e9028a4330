/*
 * Caches the horizontal header's size hint, so QHeaderView measures the titles only when the cache
 * is empty. The cache is cleared when the sort indicator changes, when the model's titles,
 * columns, reset or layout change, and on a font, style or language change. The next sizeHint()
 * call then measures again.
 */
#include "app/ui/cached_hint_header_view.h"

#include <QAbstractItemModel>
#include <QEvent>

namespace zendra {

CachedHintHeaderView::CachedHintHeaderView(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent) {
  connect(this, &QHeaderView::sortIndicatorChanged, this, [this] { Forget(); });
}

QSize CachedHintHeaderView::sizeHint() const {
  if (!hint_.isValid()) hint_ = QHeaderView::sizeHint();
  return hint_;
}

void CachedHintHeaderView::setModel(QAbstractItemModel* model) {
  if (model == this->model()) return;
  // The old model's connections go first, so its later signals no longer clear this header's
  // cache.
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
      connect(model, &QAbstractItemModel::modelReset, this, forget),
      connect(model, &QAbstractItemModel::layoutChanged, this, forget),
  };
}

bool CachedHintHeaderView::event(QEvent* event) {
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

}  // namespace zendra
