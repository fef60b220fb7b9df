// SPDX-License-Identifier: GPL-3.0-or-later
// A Qt model over one core EarTable: the body holds bands 1..16 by rows 1..6,
// the headers hold the frequency row and the label column. No copy of the data.
#pragma once

#include <QAbstractTableModel>

#include "tables/ear_table.h"

namespace varnholt::ui {

class EarTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit EarTableModel(EarTable& table, QObject* parent = nullptr);

  // Model (row r, column c) shows table cell (c + 1, r + 1); for assistive
  // technology an empty cell reads "empty, <row label>, band <c + 1>". Horizontal header
  // section c shows cell (c + 1, 0), vertical section r shows cell (0, r + 1).
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The corner cell (0, 0), which no header section shows.
  QString CornerText() const;

  // The core wrote table columns firstColumn..lastColumn (1..16), rows 1..6.
  void CellsChanged(int firstColumn, int lastColumn);
  // The core may have written any cell, headers included.
  void TableChanged();

 signals:
  void CornerChanged();

 private:
  EarTable& table_;
};

}  // namespace varnholt::ui
