// SPDX-License-Identifier: GPL-3.0-or-later
// Settings of the two configuration file dialogs, applied afresh before each use.
#pragma once

#include <QFileDialog>

namespace varnholt::ui {

// Qt's file dialog reads and writes its folder history, sidebar and view mode
// in the user's Qt settings file (QtProject.conf), with the system-wide one as
// fallback. After this call Qt's settings live in memory only, so the dialogs
// read nothing from a previous run and store nothing for the next. Call it
// before a dialog is made.
void KeepDialogHistoryInMemory();

// Folder, the single filter *.HAC, default suffix HAC, pre-filled TEMP.HAC,
// no question before replacing a file.
void SetUpSaveDialog(QFileDialog& dialog, const QString& folder);
// Folder, the single filter *.HAC, pre-filled TEMP.HAF; the file need not exist.
void SetUpOpenDialog(QFileDialog& dialog, const QString& folder);

}  // namespace varnholt::ui
