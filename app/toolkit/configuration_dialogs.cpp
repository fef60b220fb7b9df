// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/configuration_dialogs.h"

#include <QSettings>

namespace varnholt::ui {

namespace {

void SetUpCommon(QFileDialog& dialog, const QString& folder) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(folder);
  dialog.setNameFilter(QStringLiteral("*.HAC"));
}

}  // namespace

void KeepDialogHistoryInMemory() {
  // No folder can ever be made below a device file.
  const QString nowhere = QStringLiteral("/dev/null");
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
      QSettings::setPath(format, scope, nowhere);
    }
  }
}

void SetUpSaveDialog(QFileDialog& dialog, const QString& folder) {
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  SetUpCommon(dialog, folder);
  dialog.setDefaultSuffix(QStringLiteral("HAC"));
  dialog.selectFile(QStringLiteral("TEMP.HAC"));
}

void SetUpOpenDialog(QFileDialog& dialog, const QString& folder) {
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  SetUpCommon(dialog, folder);
  dialog.selectFile(QStringLiteral("TEMP.HAF"));
}

}  // namespace varnholt::ui
