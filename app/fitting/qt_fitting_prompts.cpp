// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/qt_fitting_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/toolkit/configuration_dialogs.h"
#include "app/toolkit/error_box_text.h"

namespace varnholt::fitting_window {

namespace {

std::optional<QString> Chosen(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace

void QtFittingPrompts::Error(const QString& message) {
  QMessageBox box(QMessageBox::Critical, FittingWindowTitle,
                  ui::ErrorBoxText(message), QMessageBox::Ok, parent_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

std::optional<QString> QtFittingPrompts::OpenFileName(const QString& title, const QString& filter) {
  ui::KeepDialogHistoryInMemory();
  QFileDialog dialog(parent_, title, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return Chosen(dialog);
}

std::optional<QString> QtFittingPrompts::SaveFileName(const QString& title, const QString& filter,
                                                      const QString& suffix, const QString& proposed) {
  ui::KeepDialogHistoryInMemory();
  QFileDialog dialog(parent_, title, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(suffix);
  if (!proposed.isEmpty()) dialog.selectFile(proposed);
  return Chosen(dialog);
}

}  // namespace varnholt::fitting_window
