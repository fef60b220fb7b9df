// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading the tables and the three edit texts.
#include <QFile>
#include <QScopedValueRollback>
#include <filesystem>

#include "app/toolkit/labeled_edit.h"
#include "app/toolkit/prompts.h"
#include "app/toolkit/string_grid.h"
#include "app/window/compressor_window.h"
#include "config/hac_file.h"

namespace varnholt::ui {
namespace {

std::filesystem::path FileSystemPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace

// A failure leaves the window, the edits and the DSP as they were.
void CompressorWindow::OnSaveConfiguration() {
  const std::optional<QString> path = prompts_.SaveFileName(QString::fromStdString(workDir_));
  if (!path) {
    return;
  }
  SaveConfigurationFile(FileSystemPath(*path),
                        CaptureConfiguration(left_, right_, attackEdit_->text().toStdString(),
                                             releaseEdit_->text().toStdString(),
                                             kneeCalibrationEdit_->text().toStdString()));
}

// A file that cannot be read changes nothing. Otherwise every cell and the
// three edit texts are written first (the knee calibration edit's rule runs as
// its text changes), and then the compressor is programmed once, with the
// loaded state, when the attack or the release text changed.
void CompressorWindow::OnLoadConfiguration() {
  const std::optional<QString> path = prompts_.OpenFileName(QString::fromStdString(workDir_));
  if (!path) {
    return;
  }
  const Configuration loaded = LoadConfigurationFile(FileSystemPath(*path));
  const QString attackBefore = attackEdit_->text();
  const QString releaseBefore = releaseEdit_->text();

  ApplyCells(loaded, left_, right_);
  leftGrid_->Model().CellsChanged(1, BandCount);
  rightGrid_->Model().CellsChanged(1, BandCount);
  {
    const QScopedValueRollback<bool> loading(loading_, true);
    attackEdit_->setText(QString::fromStdString(loaded.attack));
    releaseEdit_->setText(QString::fromStdString(loaded.release));
    kneeCalibrationEdit_->setText(QString::fromStdString(loaded.kneeCalibration));
  }
  if (attackEdit_->text() != attackBefore || releaseEdit_->text() != releaseBefore) {
    ProgramAndShowStatus();
  }
}

}  // namespace varnholt::ui
