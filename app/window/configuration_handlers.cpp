// Saving and loading the tables and the three edit texts.
#include <QFile>
#include <QScopedValueRollback>
#include <filesystem>

#include "app/toolkit/labeled_edit.h"
#include "app/toolkit/prompts.h"
#include "app/toolkit/string_grid.h"
#include "app/window/darizuro.h"
#include "config/hac_file.h"

namespace varnholt::ui {
namespace {

std::filesystem::path FileSystemPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace

// A failure leaves the window, the edits and the DSP as they were.
void TDarizURO::SaveCurrentConfiguration1Click() {
  const std::optional<QString> path = prompts_.SaveFileName(QString::fromStdString(workDir_));
  if (!path) {
    return;
  }
  SaveConfigurationFile(FileSystemPath(*path),
                        CaptureConfiguration(left_, right_, LabeledEdit1->text().toStdString(),
                                             LabeledEdit2->text().toStdString(),
                                             LabeledEdit3->text().toStdString()));
}

// A file that cannot be read changes nothing. Otherwise every cell and the
// three edit texts are written first (the knee calibration edit's rule runs as
// its text changes), and then the compressor is programmed once, with the
// loaded state, when the attack or the release text changed.
void TDarizURO::LoadConfiguration1Click() {
  const std::optional<QString> path = prompts_.OpenFileName(QString::fromStdString(workDir_));
  if (!path) {
    return;
  }
  const Configuration loaded = LoadConfigurationFile(FileSystemPath(*path));
  const QString attackBefore = LabeledEdit1->text();
  const QString releaseBefore = LabeledEdit2->text();

  ApplyCells(loaded, left_, right_);
  LGrid->Model().CellsChanged(1, BandCount);
  RGrid->Model().CellsChanged(1, BandCount);
  {
    const QScopedValueRollback<bool> loading(loading_, true);
    LabeledEdit1->setText(QString::fromStdString(loaded.attack));
    LabeledEdit2->setText(QString::fromStdString(loaded.release));
    LabeledEdit3->setText(QString::fromStdString(loaded.kneeCalibration));
  }
  if (LabeledEdit1->text() != attackBefore || LabeledEdit2->text() != releaseBefore) {
    ProgramAndShowStatus();
  }
}

}  // namespace varnholt::ui
