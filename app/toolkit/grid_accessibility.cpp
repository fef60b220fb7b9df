// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/grid_accessibility.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include "app/toolkit/header_corner.h"
#include "app/toolkit/string_grid.h"

namespace varnholt::ui {

namespace {

// Set while Qt builds its own table interface for a grid, so that the
// factory below steps aside and Qt's built-in one answers.
bool buildingQtTable = false;

HeaderCorner* CornerOf(const StringGrid* grid) {
  return grid == nullptr ? nullptr : grid->findChild<HeaderCorner*>(QString(), Qt::FindDirectChildrenOnly);
}

// The grid's top-left cell: a column header named by the corner's text.
class CornerCell : public QAccessibleInterface {
 public:
  CornerCell(StringGrid* grid, QAccessibleInterface* table) : grid_(grid), table_(table) {}

  bool isValid() const override { return !grid_.isNull(); }
  QObject* object() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return table_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text kind) const override {
    const HeaderCorner* corner = CornerOf(grid_);
    return kind == QAccessible::Name && corner != nullptr ? corner->Text() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const HeaderCorner* corner = CornerOf(grid_);
    return corner == nullptr ? QRect() : QRect(corner->mapToGlobal(QPoint(0, 0)), corner->size());
  }
  QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
  QAccessible::State state() const override { return {}; }

 private:
  QPointer<StringGrid> grid_;
  QAccessibleInterface* table_;
};

// Qt's table interface for the grid with its first child, the corner,
// replaced by a CornerCell; everything else goes to Qt's interface.
class GridInterface : public QAccessibleInterface, public QAccessibleTableInterface {
 public:
  GridInterface(StringGrid* grid, QAccessibleInterface* qt)
      : qt_(qt),
        qtTable_(qt->tableInterface()),
        qtId_(QAccessible::uniqueId(qt)),
        corner_(new CornerCell(grid, this)),
        cornerId_(QAccessible::registerAccessibleInterface(corner_)) {}
  ~GridInterface() override {
    QAccessible::deleteAccessibleInterface(cornerId_);
    QAccessible::deleteAccessibleInterface(qtId_);
  }

  bool isValid() const override { return qt_->isValid(); }
  QObject* object() const override { return qt_->object(); }
  QWindow* window() const override { return qt_->window(); }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override {
    return qt_->relations(match);
  }
  QAccessibleInterface* focusChild() const override { return qt_->focusChild(); }
  QAccessibleInterface* childAt(int x, int y) const override {
    return corner_->rect().contains(x, y) ? corner_ : qt_->childAt(x, y);
  }
  QAccessibleInterface* parent() const override { return qt_->parent(); }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? corner_ : qt_->child(index);
  }
  int childCount() const override { return qt_->childCount(); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child == corner_ ? 0 : qt_->indexOfChild(child);
  }
  QString text(QAccessible::Text kind) const override { return qt_->text(kind); }
  void setText(QAccessible::Text kind, const QString& text) override { qt_->setText(kind, text); }
  QRect rect() const override { return qt_->rect(); }
  QAccessible::Role role() const override { return qt_->role(); }
  QAccessible::State state() const override { return qt_->state(); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this)
                                               : qt_->interface_cast(type);
  }

  QAccessibleInterface* caption() const override { return qtTable_->caption(); }
  QAccessibleInterface* summary() const override { return qtTable_->summary(); }
  QAccessibleInterface* cellAt(int row, int column) const override { return qtTable_->cellAt(row, column); }
  int selectedCellCount() const override { return qtTable_->selectedCellCount(); }
  QList<QAccessibleInterface*> selectedCells() const override { return qtTable_->selectedCells(); }
  QString columnDescription(int column) const override { return qtTable_->columnDescription(column); }
  QString rowDescription(int row) const override { return qtTable_->rowDescription(row); }
  int selectedColumnCount() const override { return qtTable_->selectedColumnCount(); }
  int selectedRowCount() const override { return qtTable_->selectedRowCount(); }
  int columnCount() const override { return qtTable_->columnCount(); }
  int rowCount() const override { return qtTable_->rowCount(); }
  QList<int> selectedColumns() const override { return qtTable_->selectedColumns(); }
  QList<int> selectedRows() const override { return qtTable_->selectedRows(); }
  bool isColumnSelected(int column) const override { return qtTable_->isColumnSelected(column); }
  bool isRowSelected(int row) const override { return qtTable_->isRowSelected(row); }
  bool selectRow(int row) override { return qtTable_->selectRow(row); }
  bool selectColumn(int column) override { return qtTable_->selectColumn(column); }
  bool unselectRow(int row) override { return qtTable_->unselectRow(row); }
  bool unselectColumn(int column) override { return qtTable_->unselectColumn(column); }
  void modelChange(QAccessibleTableModelChangeEvent* event) override { qtTable_->modelChange(event); }

 private:
  QAccessibleInterface* qt_;
  QAccessibleTableInterface* qtTable_;
  QAccessible::Id qtId_;
  CornerCell* corner_;
  QAccessible::Id cornerId_;
};

// Qt's interface is built through the public query with this factory stepped
// aside; Qt's cache then keeps it under its own id while the grid itself maps
// to the GridInterface returned here, which deletes Qt's interface with itself.
QAccessibleInterface* GridInterfaceFactory(const QString& className, QObject* object) {
  if (buildingQtTable || className != QLatin1String(StringGrid::staticMetaObject.className())) {
    return nullptr;
  }
  auto* grid = qobject_cast<StringGrid*>(object);
  if (grid == nullptr) {
    return nullptr;
  }
  buildingQtTable = true;
  QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(grid);
  buildingQtTable = false;
  if (qt == nullptr || qt->tableInterface() == nullptr) {
    return nullptr;
  }
  return new GridInterface(grid, qt);
}

}  // namespace

void InstallGridAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(GridInterfaceFactory);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace varnholt::ui
