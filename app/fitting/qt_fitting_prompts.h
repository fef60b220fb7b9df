// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting window's boxes and file dialogs as Qt shows them.
#pragma once

#include <QWidget>

#include "app/fitting/fitting_prompts.h"

namespace varnholt::fitting_window {

inline constexpr const char* FittingWindowTitle = "Varnholt Fitting";

class QtFittingPrompts final : public FittingPrompts {
 public:
  // The boxes and dialogs are modal over `parent` (the window, once it is made).
  void SetParent(QWidget* parent) { parent_ = parent; }

  void Error(const QString& message) override;
  std::optional<QString> OpenFileName(const QString& title, const QString& filter) override;
  std::optional<QString> SaveFileName(const QString& title, const QString& filter, const QString& suffix,
                                      const QString& proposed) override;

 private:
  QWidget* parent_ = nullptr;
};

}  // namespace varnholt::fitting_window
