// SPDX-License-Identifier: GPL-3.0-or-later
// Every modal box and file dialog the window opens goes through this
// interface, so tests of the window can answer them with a fake.
#pragma once

#include <QString>
#include <optional>

namespace varnholt::ui {

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Plain box: modal, the text (a lone CR breaks the line), one OK, no icon.
  virtual void Message(const QString& text) = 0;
  // Error box: error icon, one OK, the text ErrorBoxText(message).
  virtual void Error(const QString& message) = 0;
  // A read-back report: lines end with a lone CR.
  virtual void Report(const QString& text) = 0;
  // The chosen path, or nullopt when the operator cancels.
  virtual std::optional<QString> SaveFileName(const QString& folder) = 0;
  virtual std::optional<QString> OpenFileName(const QString& folder) = 0;
};

}  // namespace varnholt::ui
