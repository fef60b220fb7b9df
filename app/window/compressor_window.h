// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one window: the two ear grids, the level scroll bar, the
// panel of buttons and edits, the menu, and every event handler.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "dsp/dsp_link.h"
#include "protocol/dsp_protocol.h"
#include "tables/ear_table.h"

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace varnholt::ui {

class LabeledEdit;
class LevelScrollBar;
class Prompts;
class StringGrid;

class CompressorWindow : public QMainWindow {
 public:
  // prompts: the boxes and file dialogs; link: the DSP library as the window
  // uses it; libraryFileName: what the start-up presence check loads.
  CompressorWindow(Prompts& prompts, DspLink link, std::string libraryFileName,
                   QWidget* parent = nullptr);
  ~CompressorWindow() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildPanel(QWidget* clientArea);
  void BuildMenu();
  void SetTabOrder();
  void WireEvents();
  void CentreOnScreen();

  // Start-up and shutdown.
  void OnCreate();
  void OnFirstShow();
  void OnClose();
  void ShowSettings();
  void OnExit();
  void OnDllVersion();

  // Ear tables and the level scroll bar.
  void OnLeftGridClick();
  void OnRightGridClick();
  void OnLevelChange(int position);

  // Programming and the two data-less commands.
  void OnProgram();
  void OnMute();
  void OnUnityGain();
  void OnAttackChange();
  void OnReleaseChange();
  void OnKneeCalibrationChange();
  void ProgramAndShowStatus();
  void ShowStatusAfter(ExchangeOutcome outcome, bool programming);

  // Read-back reports.
  void OnReadGains();
  void OnRead(std::int32_t code);

  // Configuration files.
  void OnSaveConfiguration();
  void OnLoadConfiguration();

  Prompts& prompts_;
  DspLink link_;
  std::string libraryFileName_;

  // What the handlers keep between events. The active ear's table is the one
  // the level scroll bar edits; none until a grid is first clicked.
  EarTable left_;
  EarTable right_;
  std::optional<Ear> activeEar_;
  std::int32_t kneeCalibration_ = 0;
  double samplingRate_ = 0.0;
  std::string workDir_;
  bool shown_ = false;
  bool closed_ = false;
  bool loading_ = false;

  QLabel* statusLabel_ = nullptr;
  QLabel* leftEarLabel_ = nullptr;
  QLabel* rightEarLabel_ = nullptr;
  QLabel* blockTimeLabel_ = nullptr;
  QLabel* dspValuesLabel_ = nullptr;
  QLabel* levelHintLabel_ = nullptr;
  QLabel* selectionHintLabel_ = nullptr;
  QFrame* panel_ = nullptr;
  StringGrid* leftGrid_ = nullptr;
  StringGrid* rightGrid_ = nullptr;
  LevelScrollBar* levelBar_ = nullptr;
  QPushButton* readGainsButton_ = nullptr;
  QPushButton* programButton_ = nullptr;
  QPushButton* muteButton_ = nullptr;
  QPushButton* unityGainButton_ = nullptr;
  QPushButton* readTxFunctionButton_ = nullptr;
  QPushButton* readTxInUseButton_ = nullptr;
  QPushButton* readKneesButton_ = nullptr;
  QPushButton* readInputMagnitudesButton_ = nullptr;
  QPushButton* readAttackReleaseButton_ = nullptr;
  LabeledEdit* attackEdit_ = nullptr;
  LabeledEdit* releaseEdit_ = nullptr;
  LabeledEdit* kneeCalibrationEdit_ = nullptr;
  QAction* samplingRateItem_ = nullptr;
  QAction* saveConfigurationItem_ = nullptr;
  QAction* loadConfigurationItem_ = nullptr;
  QAction* exitItem_ = nullptr;
  QAction* dllVersionItem_ = nullptr;
  QTimer* idleTimer_ = nullptr;
};

}  // namespace varnholt::ui
