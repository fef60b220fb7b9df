// SPDX-License-Identifier: GPL-3.0-or-later
// Prompts that record every box in order and answer the file dialogs from a script.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/toolkit/prompts.h"

namespace varnholt::ui {

class FakePrompts : public Prompts {
 public:
  // Every box shown, in order, as "Message: <text>", "Error: <text>" or "Report: <text>".
  QStringList shown;
  // Folders the dialogs were opened in.
  QStringList folders;
  // The dialogs' answers; nullopt is Cancel.
  std::optional<QString> saveAnswer;
  std::optional<QString> openAnswer;

  void Message(const QString& text) override { shown << QStringLiteral("Message: ") + text; }
  void Error(const QString& message) override { shown << QStringLiteral("Error: ") + message; }
  void Report(const QString& text) override { shown << QStringLiteral("Report: ") + text; }
  std::optional<QString> SaveFileName(const QString& folder) override {
    folders << folder;
    return saveAnswer;
  }
  std::optional<QString> OpenFileName(const QString& folder) override {
    folders << folder;
    return openAnswer;
  }
};

}  // namespace varnholt::ui
