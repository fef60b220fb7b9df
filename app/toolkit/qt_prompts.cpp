// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/qt_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/toolkit/configuration_dialogs.h"
#include "app/toolkit/error_box_text.h"
#include "app/toolkit/report_dialog.h"

namespace varnholt::ui {

namespace {

void ShowBox(QMessageBox::Icon icon, const QString& text, QWidget* parent) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

std::optional<QString> ChosenFile(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QtPrompts::QtPrompts(QWidget* parent) : parent_(parent) {}

void QtPrompts::Message(const QString& text) { ShowBox(QMessageBox::NoIcon, text, parent_); }

void QtPrompts::Error(const QString& message) {
  ShowBox(QMessageBox::Critical, ErrorBoxText(message), parent_);
}

void QtPrompts::Report(const QString& text) {
  ReportDialog dialog(text, parent_);
  dialog.exec();
}

std::optional<QString> QtPrompts::SaveFileName(const QString& folder) {
  KeepDialogHistoryInMemory();
  QFileDialog dialog(parent_);
  SetUpSaveDialog(dialog, folder);
  return ChosenFile(dialog);
}

std::optional<QString> QtPrompts::OpenFileName(const QString& folder) {
  KeepDialogHistoryInMemory();
  QFileDialog dialog(parent_);
  SetUpOpenDialog(dialog, folder);
  return ChosenFile(dialog);
}

}  // namespace varnholt::ui
