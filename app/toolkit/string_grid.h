// SPDX-License-Identifier: GPL-3.0-or-later
// The ear grid: a fixed header row and column around a 16 x 6 body whose
// selection is always one rectangle spanned by the current cell and a second
// corner. Mouse presses keep the current cell where the press began.
#pragma once

#include <QModelIndex>
#include <QTableView>
#include <optional>

#include "app/toolkit/ear_table_model.h"

namespace varnholt::ui {

class HeaderCorner;

class StringGrid : public QTableView {
  Q_OBJECT

 public:
  StringGrid(EarTable& table, QWidget* parent);

  EarTableModel& Model();

  // Table coordinates: columns 1..16, rows 1..6.
  int FirstSelectedColumn() const;  // the selection's left edge
  int LastSelectedColumn() const;   // its right edge
  int CurrentRow() const;           // row of the current cell

 signals:
  // Left-button release after a press on a body cell, and every keyboard move
  // of the current cell.
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void updateGeometries() override;

 private:
  struct Span {
    QPersistentModelIndex current;
    QPersistentModelIndex corner;
  };

  static std::optional<CursorAction> CursorActionFor(int key);
  QModelIndex CellUnder(QPoint viewportPoint, bool clampToView) const;
  void Select(const QModelIndex& current, const QModelIndex& corner);
  void ShowSelection();
  void ScheduleSelectionCheck();
  void CheckSelection();

  EarTableModel* model_;
  HeaderCorner* corner_;
  Span span_;
  bool pressed_ = false;
  bool showing_ = false;
  bool checkPending_ = false;
};

}  // namespace varnholt::ui
