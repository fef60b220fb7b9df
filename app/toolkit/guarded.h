// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one event handler so that no exception crosses Qt's event loop: an
// OperationError or any other error ends the handler and shows the error box.
#pragma once

#include <QString>
#include <exception>
#include <utility>

#include "app/toolkit/prompts.h"
#include "errors/operation_error.h"

namespace varnholt::ui {

template <class Handler>
void Guarded(Prompts& prompts, Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {  // OperationError included
    prompts.Error(QString::fromUtf8(error.what()));
  } catch (...) {
    prompts.Error(QStringLiteral("Unknown error"));
  }
}

}  // namespace varnholt::ui
