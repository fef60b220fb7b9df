// SPDX-License-Identifier: GPL-3.0-or-later
// The real boxes and dialogs, modal over the given parent.
#pragma once

#include <QWidget>

#include "app/toolkit/prompts.h"

namespace varnholt::ui {

class QtPrompts : public Prompts {
 public:
  explicit QtPrompts(QWidget* parent);

  void Message(const QString& text) override;
  void Error(const QString& message) override;
  void Report(const QString& text) override;
  std::optional<QString> SaveFileName(const QString& folder) override;
  std::optional<QString> OpenFileName(const QString& folder) override;

 private:
  QWidget* parent_;
};

}  // namespace varnholt::ui
