// SPDX-License-Identifier: GPL-3.0-or-later
// Prompts that record every error box and answer the file dialogs from a script.
#pragma once

#include <QStringList>

#include "app/fitting/fitting_prompts.h"

namespace varnholt::fitting_window {

class FakeFittingPrompts : public FittingPrompts {
 public:
  QStringList errors;
  // The dialogs' answers; nothing is Cancel.
  std::optional<QString> openAnswer;
  std::optional<QString> saveAnswer;
  // The name the last save dialog proposed.
  QString proposed;

  void Error(const QString& message) override { errors << message; }
  std::optional<QString> OpenFileName(const QString&, const QString&) override { return openAnswer; }
  std::optional<QString> SaveFileName(const QString&, const QString&, const QString&,
                                      const QString& proposedName) override {
    proposed = proposedName;
    return saveAnswer;
  }
};

}  // namespace varnholt::fitting_window
