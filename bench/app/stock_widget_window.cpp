// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/app/stock_widget_window.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace varnholt::bench {

std::unique_ptr<QMainWindow> MakeStockWidgetWindow() {
  auto window = std::make_unique<QMainWindow>();
  window->setWindowTitle(QStringLiteral("Stock Widgets"));
  QMenu* menu = window->menuBar()->addMenu(QStringLiteral("&Settings"));
  for (const char* item : {"Sampling Rate:    24000 Hz", "Save Current Configuration", "Load Configuration", "&Exit"}) {
    menu->addAction(QString::fromLatin1(item));
  }
  window->menuBar()->addMenu(QStringLiteral("Help"))->addAction(QStringLiteral("DLL Version"));
  auto* client = new QWidget(window.get());
  client->setFixedSize(1638, 344);
  window->setCentralWidget(client);
  QFont labelFont(QStringLiteral("Arial"));
  labelFont.setPixelSize(11);
  labelFont.setBold(true);
  for (const char* text : {"DSP Programmed...12:00:00", "Left Ear:", "Right Ear:", "Use this Scroll Bar to set values:",
                           "Use mouse to select multiple columns in a Row to set all equal values"}) {
    auto* label = new QLabel(QString::fromLatin1(text), client);
    label->setFont(labelFont);
    label->move(8, 8);
  }
  auto* panel = new QFrame(client);
  panel->setGeometry(6, 244, 1624, 100);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  int left = 456;
  for (const char* text : {"Mute", "0 dB Gain", "Read Gain Values", "Program Values", "Read Tx Function",
                           "Read Tx in Use", "Knee Values", "Input Magnitudes", "Attack / Release"}) {
    (new QPushButton(QString::fromLatin1(text), panel))->setGeometry(left, 8, 121, 25);
    left += 127;
  }
  int top = 7;
  for (const char* text : {"Attack Time (Blocks):", "Release Time (Blocks):", "Knee Calibration (dB):"}) {
    (new QLabel(QString::fromLatin1(text), panel))->setGeometry(10, top, 150, 16);
    (new QLineEdit(QStringLiteral("100"), panel))->setGeometry(166, top, 121, 24);
    top += 30;
  }
  for (int x : {8, 833}) {
    auto* grid = new QTableWidget(6, 16, client);
    grid->setGeometry(x, 49, 800, 181);
    for (int column = 0; column < 16; ++column) {
      grid->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::number(750 * (column + 1))));
      grid->setColumnWidth(column, column < 12 ? 40 : 50);
    }
    for (int row = 0; row < 6; ++row) {
      grid->setVerticalHeaderItem(row, new QTableWidgetItem(QStringLiteral("Max Output (dB SPL)")));
      grid->setRowHeight(row, 24);
    }
  }
  (new QScrollBar(Qt::Vertical, client))->setGeometry(810, 8, 17, 222);
  return window;
}

}  // namespace varnholt::bench
