// SPDX-License-Identifier: GPL-3.0-or-later
// Every box and file dialog the fitting window opens goes through this
// interface, so its tests answer them with a fake.
#pragma once

#include <QString>
#include <optional>

namespace varnholt::fitting_window {

class FittingPrompts {
 public:
  virtual ~FittingPrompts() = default;
  // Error box: error icon, one OK, the text ErrorBoxText(message).
  virtual void Error(const QString& message) = 0;
  // The chosen file, or nothing when cancelled. `filter` as QFileDialog takes it.
  virtual std::optional<QString> OpenFileName(const QString& title, const QString& filter) = 0;
  // `suffix` is added to a name typed without one ("HAC"); `proposed`, when
  // not empty, is the name the dialog starts with.
  virtual std::optional<QString> SaveFileName(const QString& title, const QString& filter, const QString& suffix,
                                              const QString& proposed) = 0;
};

}  // namespace varnholt::fitting_window
