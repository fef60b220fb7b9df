// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/ear_table_model.h"

#include <algorithm>

namespace varnholt::ui {

namespace {

QVariant CellText(const EarTable& table, int column, int row) {
  return QString::fromStdString(table.Cell(column, row));
}

bool ShowsText(int role) { return role == Qt::DisplayRole || role == Qt::AccessibleTextRole; }

}  // namespace

EarTableModel::EarTableModel(EarTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

int EarTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RowCount - 1;
}

int EarTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount - 1;
}

QVariant EarTableModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !ShowsText(role)) {
    return {};
  }
  const int column = index.column() + 1;
  const int row = index.row() + 1;
  if (role == Qt::AccessibleTextRole && table_.Cell(column, row).empty()) {
    // What a screen reader says for a cell that shows nothing.
    return QStringLiteral("empty, %1, band %2")
        .arg(QString::fromStdString(table_.Cell(0, row)))
        .arg(column);
  }
  return CellText(table_, column, row);
}

QVariant EarTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!ShowsText(role)) {
    return {};
  }
  if (orientation == Qt::Horizontal) {
    return section >= 0 && section < ColumnCount - 1 ? CellText(table_, section + 1, 0) : QVariant();
  }
  return section >= 0 && section < RowCount - 1 ? CellText(table_, 0, section + 1) : QVariant();
}

Qt::ItemFlags EarTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString EarTableModel::CornerText() const { return QString::fromStdString(table_.Cell(0, 0)); }

void EarTableModel::CellsChanged(int firstColumn, int lastColumn) {
  const int first = std::max(std::min(firstColumn, lastColumn), 1);
  const int last = std::min(std::max(firstColumn, lastColumn), ColumnCount - 1);
  if (first > last) {
    return;
  }
  emit dataChanged(index(0, first - 1), index(RowCount - 2, last - 1),
                   {Qt::DisplayRole, Qt::AccessibleTextRole});
}

void EarTableModel::TableChanged() {
  CellsChanged(1, ColumnCount - 1);
  emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 2);
  emit headerDataChanged(Qt::Vertical, 0, RowCount - 2);
  emit CornerChanged();
}

}  // namespace varnholt::ui
