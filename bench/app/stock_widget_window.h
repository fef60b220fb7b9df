// SPDX-License-Identifier: GPL-3.0-or-later
// A bare QMainWindow holding the same kinds of stock widgets as the
// compressor window, with the same texts and places, without the program's
// own classes, model or handlers: the baseline for the window's costs.
#pragma once

#include <QMainWindow>
#include <memory>

namespace varnholt::bench {

std::unique_ptr<QMainWindow> MakeStockWidgetWindow();

}  // namespace varnholt::bench
