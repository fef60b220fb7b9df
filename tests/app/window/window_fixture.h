// SPDX-License-Identifier: GPL-3.0-or-later
// The window started on a recording DSP port and fake prompts, shown on
// the offscreen platform, with helpers to reach its controls by name and to
// read what its grids show and what it sends to the DSP.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/toolkit/string_grid.h"
#include "app/window/compressor_window.h"
#include "dsp/dsp_link.h"
#include "tests/app/window/fake_prompts.h"
#include "tests/support/recording_port.h"

namespace varnholt::ui {

// Call texts of the recording port, as DspLink makes them.
inline std::string TxText(std::int32_t code, int bytes = 0) {
  return "Tx(" + std::to_string(code) + "," + std::to_string(bytes) + ")";
}
inline std::string RxText(std::int32_t code) { return "Rx(" + std::to_string(code) + ")"; }
inline std::string GetText(int words) { return "Get(" + std::to_string(words) + ")"; }
inline const std::string ExchangeWaitText = "Sleep(100)";
// One programming: the block, the program command, the wait.
inline const std::vector<std::string> ProgramExchange{"Put(" + std::to_string(ParamBlockWords) + ")",
                                                      TxText(CmdProgram, ProgramPayloadBytes), ExchangeWaitText};

// A library every Linux process can load, standing in for the DSP library
// in the start-up presence check.
inline constexpr const char* LoadableLibrary = "libc.so.6";

// Centre of table cell (column, row) in the grid's viewport.
inline QPoint CellCentre(StringGrid* grid, int column, int row) {
  return grid->visualRect(grid->model()->index(row - 1, column - 1)).center();
}

// Presses on the first cell, drags to the second, releases there.
inline void Drag(StringGrid* grid, int fromColumn, int fromRow, int toColumn, int toRow) {
  QWidget* viewport = grid->viewport();
  const QPoint from = CellCentre(grid, fromColumn, fromRow);
  const QPoint to = CellCentre(grid, toColumn, toRow);
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  QTest::mouseMove(viewport, (from + to) / 2);
  QTest::mouseMove(viewport, to);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

class WindowFixture {
 public:
  explicit WindowFixture(const std::string& libraryFileName = LoadableLibrary) {
    window = std::make_unique<CompressorWindow>(prompts, DspLink(dsp, dsp.Sleep()), libraryFileName);
    window->show();
    QApplication::setActiveWindow(window.get());
    static_cast<void>(QTest::qWaitForWindowExposed(window.get()));
  }

  // Forgets the start-up calls, so a test sees only what it causes.
  void ForgetStartUp() { dsp.Reset(); }

  template <class Widget>
  Widget* Find(const char* name) const {
    auto* found = window->findChild<Widget*>(QString::fromLatin1(name));
    if (found == nullptr) {
      qFatal("no control named %s", name);
    }
    return found;
  }

  // The text grid ("leftGrid" or "rightGrid") shows for table cell (column,
  // row): the body, the frequency header row, the label column and the corner.
  QString Cell(const char* grid, int column, int row) const {
    const EarTableModel& model = Find<StringGrid>(grid)->Model();
    if (column == 0 && row == 0) {
      return model.CornerText();
    }
    if (row == 0) {
      return model.headerData(column - 1, Qt::Horizontal).toString();
    }
    if (column == 0) {
      return model.headerData(row - 1, Qt::Vertical).toString();
    }
    return model.index(row - 1, column - 1).data().toString();
  }

  // Every text the grid shows, row by row.
  QStringList Cells(const char* grid) const {
    QStringList cells;
    for (int row = 0; row < RowCount; ++row) {
      for (int column = 0; column < ColumnCount; ++column) {
        cells << Cell(grid, column, row);
      }
    }
    return cells;
  }

  // The grid whose cells a move of the level scroll bar writes ("leftGrid" or
  // "rightGrid"; empty when neither changes). Moves the bar, so it writes the
  // level into that grid's selection.
  QString GridTheLevelEdits() {
    const std::pair<const char*, QStringList> before[] = {{"leftGrid", Cells("leftGrid")},
                                                          {"rightGrid", Cells("rightGrid")}};
    auto* levelBar = Find<QScrollBar>("levelBar");
    levelBar->setValue(levelBar->value() == -17 ? -23 : -17);
    QString edited;
    for (const auto& [grid, cells] : before) {
      if (Cells(grid) != cells) {
        edited += QString::fromLatin1(grid);
      }
    }
    return edited;
  }

  // Clicks "Program Values" and returns the parameter block it sent (empty
  // when it sent none).
  std::vector<std::uint32_t> ProgramValues() {
    const std::size_t before = dsp.Calls().size();
    QTest::mouseClick(Find<QPushButton>("programButton"), Qt::LeftButton);
    const auto& calls = dsp.Calls();
    for (std::size_t i = before; i < calls.size(); ++i) {
      if (calls[i].kind == recording::CallKind::PutIntArray) {
        return calls[i].words;
      }
    }
    return {};
  }

  // Made before the window and destroyed after it.
  recording::RecordingPort dsp;
  FakePrompts prompts;
  std::unique_ptr<CompressorWindow> window;
};

}  // namespace varnholt::ui
