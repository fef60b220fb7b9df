// SPDX-License-Identifier: GPL-3.0-or-later
// The real boxes and dialogs, made modal over the main window once it exists.
// Boxes shown while the window is still being created have no parent.
#pragma once

#include "app/toolkit/qt_prompts.h"

namespace varnholt::ui {

class ParentedPrompts : public Prompts {
 public:
  void SetParent(QWidget* parent) { prompts_ = QtPrompts(parent); }

  void Message(const QString& text) override { prompts_.Message(text); }
  void Error(const QString& message) override { prompts_.Error(message); }
  void Report(const QString& text) override { prompts_.Report(text); }
  std::optional<QString> SaveFileName(const QString& folder) override {
    return prompts_.SaveFileName(folder);
  }
  std::optional<QString> OpenFileName(const QString& folder) override {
    return prompts_.OpenFileName(folder);
  }

 private:
  QtPrompts prompts_{nullptr};
};

}  // namespace varnholt::ui
