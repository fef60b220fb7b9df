// Settings of the two configuration file dialogs, applied afresh before each use.
#pragma once

#include <QFileDialog>

namespace varnholt::ui {

// Folder, the single filter *.HAC, default suffix HAC, pre-filled TEMP.HAC,
// no question before replacing a file.
void SetUpSaveDialog(QFileDialog& dialog, const QString& folder);
// Folder, the single filter *.HAC, pre-filled TEMP.HAF; the file need not exist.
void SetUpOpenDialog(QFileDialog& dialog, const QString& folder);

}  // namespace varnholt::ui
