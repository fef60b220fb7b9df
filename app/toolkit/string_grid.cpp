// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/string_grid.h"

#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "app/toolkit/grid_accessibility.h"
#include "app/toolkit/grid_header.h"
#include "app/toolkit/header_corner.h"
#include "app/toolkit/grid_sizes.h"

namespace varnholt::ui {

namespace {

// A section holds its cells and the grid line after them, so that the cells
// keep their whole size and the lines come between them.
constexpr int RowSection = CellHeight + GridLineWidth;
int ColumnSection(int column) { return CellWidth(column) + GridLineWidth; }

}  // namespace

StringGrid::StringGrid(EarTable& table, QWidget* parent)
    : QTableView(parent), model_(new EarTableModel(table, this)), corner_(new HeaderCorner(this)) {
  InstallGridAccessibility();
  setHorizontalHeader(new GridHeader(Qt::Horizontal, RowSection, this));
  setVerticalHeader(new GridHeader(Qt::Vertical, ColumnSection(0), this));
  setModel(model_);
  verticalHeader()->setDefaultSectionSize(RowSection);
  for (int column = 1; column < ColumnCount; ++column) {
    horizontalHeader()->resizeSection(column - 1, ColumnSection(column));
  }
  setShowGrid(true);
  setHorizontalScrollMode(ScrollPerItem);
  setVerticalScrollMode(ScrollPerItem);
  setWordWrap(false);
  setEditTriggers(NoEditTriggers);
  setSelectionMode(ContiguousSelection);
  setSelectionBehavior(SelectItems);
  setTabKeyNavigation(false);
  setCornerButtonEnabled(false);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Ear table"));

  corner_->SetText(model_->CornerText());
  connect(model_, &EarTableModel::CornerChanged, this,
          [this] { corner_->SetText(model_->CornerText()); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &StringGrid::ScheduleSelectionCheck);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          &StringGrid::ScheduleSelectionCheck);

  const QModelIndex first = model_->index(0, 0);
  Select(first, first);
}

EarTableModel& StringGrid::Model() { return *model_; }

int StringGrid::FirstSelectedColumn() const {
  return std::min(span_.current.column(), span_.corner.column()) + 1;
}

int StringGrid::LastSelectedColumn() const {
  return std::max(span_.current.column(), span_.corner.column()) + 1;
}

int StringGrid::CurrentRow() const { return span_.current.row() + 1; }

void StringGrid::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) {
    return;
  }
  pressed_ = false;
  const QModelIndex cell = CellUnder(event->position().toPoint(), false);
  if (!cell.isValid()) {
    return;
  }
  if (event->modifiers() & Qt::ShiftModifier) {
    Select(span_.current, cell);
  } else {
    Select(cell, cell);
  }
  pressed_ = true;
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!pressed_ || !(event->buttons() & Qt::LeftButton)) {
    return;
  }
  const QPoint point = event->position().toPoint();
  const QModelIndex cell = CellUnder(point, true);
  if (cell != span_.corner) {
    Select(span_.current, cell);
  }
  if (!viewport()->rect().contains(point)) {
    scrollTo(cell);
  }
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !pressed_) {
    return;
  }
  pressed_ = false;
  emit Click();
}

// Qt delivers the second press of a double click as this event alone: it
// selects nothing, and the release after it fires nothing.
void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

std::optional<QAbstractItemView::CursorAction> StringGrid::CursorActionFor(int key) {
  switch (key) {
    case Qt::Key_Up: return MoveUp;
    case Qt::Key_Down: return MoveDown;
    case Qt::Key_Left: return MoveLeft;
    case Qt::Key_Right: return MoveRight;
    case Qt::Key_PageUp: return MovePageUp;
    case Qt::Key_PageDown: return MovePageDown;
    case Qt::Key_Home: return MoveHome;
    case Qt::Key_End: return MoveEnd;
    default: return std::nullopt;
  }
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
  const std::optional<CursorAction> action = CursorActionFor(event->key());
  if (!action) {
    event->ignore();
    return;
  }
  event->accept();
  const QModelIndex moved = moveCursor(*action, event->modifiers());
  if (!moved.isValid() || moved == span_.current) {
    return;
  }
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  Select(moved, extend ? QModelIndex(span_.corner) : moved);
  emit Click();
}

void StringGrid::updateGeometries() {
  QTableView::updateGeometries();
  corner_->setGeometry(verticalHeader()->x(), horizontalHeader()->y(), verticalHeader()->width(),
                       horizontalHeader()->height());
  corner_->raise();
}

// The body cell under a viewport point; with clampToView a point outside the
// viewport or past the last cell gives the nearest cell.
QModelIndex StringGrid::CellUnder(QPoint viewportPoint, bool clampToView) const {
  QPoint point = viewportPoint;
  if (clampToView) {
    point.setX(std::clamp(point.x(), 0, std::max(viewport()->width() - 1, 0)));
    point.setY(std::clamp(point.y(), 0, std::max(viewport()->height() - 1, 0)));
  }
  int row = rowAt(point.y());
  int column = columnAt(point.x());
  if (clampToView) {
    row = row < 0 ? model_->rowCount() - 1 : row;
    column = column < 0 ? model_->columnCount() - 1 : column;
  }
  return model_->index(row, column);
}

void StringGrid::Select(const QModelIndex& current, const QModelIndex& corner) {
  span_ = {current, corner};
  ShowSelection();
}

void StringGrid::ShowSelection() {
  const QModelIndex topLeft = model_->index(std::min(span_.current.row(), span_.corner.row()),
                                            std::min(span_.current.column(), span_.corner.column()));
  const QModelIndex bottomRight =
      model_->index(std::max(span_.current.row(), span_.corner.row()),
                    std::max(span_.current.column(), span_.corner.column()));
  showing_ = true;
  selectionModel()->setCurrentIndex(span_.current, QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(topLeft, bottomRight),
                           QItemSelectionModel::ClearAndSelect);
  showing_ = false;
}

// Someone other than the grid changed the selection model (assistive
// technology, a program call). Checked once that change is complete.
void StringGrid::ScheduleSelectionCheck() {
  if (showing_ || checkPending_) {
    return;
  }
  checkPending_ = true;
  QMetaObject::invokeMethod(this, &StringGrid::CheckSelection, Qt::QueuedConnection);
}

// Keeps one rectangle with the current cell at a corner: a selection of that
// shape is taken over; otherwise a moved current cell is selected alone, and
// anything else falls back to the grid's own rectangle.
void StringGrid::CheckSelection() {
  checkPending_ = false;
  const QModelIndex current = selectionModel()->currentIndex();
  const QItemSelection selection = selectionModel()->selection();
  if (current.isValid() && selection.size() == 1) {
    const QItemSelectionRange& range = selection.constFirst();
    const bool onRowEdge = current.row() == range.top() || current.row() == range.bottom();
    const bool onColumnEdge = current.column() == range.left() || current.column() == range.right();
    if (onRowEdge && onColumnEdge) {
      span_.current = current;
      span_.corner = model_->index(current.row() == range.top() ? range.bottom() : range.top(),
                                   current.column() == range.left() ? range.right() : range.left());
      return;
    }
  }
  if (current.isValid() && current != span_.current) {
    span_ = {current, current};
  }
  ShowSelection();
}

}  // namespace varnholt::ui
