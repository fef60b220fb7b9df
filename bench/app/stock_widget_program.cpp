// SPDX-License-Identifier: GPL-3.0-or-later
// A bare Qt Widgets program: shows the stock-widget window and runs until it
// is closed or ended. The baseline of startup_bench.
#include <QApplication>

#include "bench/app/stock_widget_window.h"

int main(int /*argc*/, char** argv) {
  int qtArgumentCount = 1;
  char* qtArguments[] = {argv[0], nullptr};
  QApplication application(qtArgumentCount, qtArguments);
  const auto window = varnholt::bench::MakeStockWidgetWindow();
  window->show();
  return QApplication::exec();
}
