// SPDX-License-Identifier: GPL-3.0-or-later
// Every event the window handles, wired to its handler. Each handler runs
// inside Guarded, so an error ends it with the error box and the window goes on.
#include <QAction>
#include <QPushButton>
#include <utility>

#include "app/toolkit/guarded.h"
#include "app/toolkit/labeled_edit.h"
#include "app/toolkit/level_scroll_bar.h"
#include "app/toolkit/string_grid.h"
#include "app/window/compressor_window.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::ui {

void CompressorWindow::WireEvents() {
  const auto guard = [this](void (CompressorWindow::*handler)()) {
    return [this, handler] { Guarded(prompts_, [this, handler] { (this->*handler)(); }); };
  };
  const auto onClick = [this, &guard](QPushButton* button, void (CompressorWindow::*handler)()) {
    connect(button, &QPushButton::clicked, this, guard(handler));
  };
  const auto onChange = [this, &guard](LabeledEdit* edit, void (CompressorWindow::*handler)()) {
    connect(edit, &QLineEdit::textChanged, this, guard(handler));
  };
  const auto onChoose = [this, &guard](QAction* item, void (CompressorWindow::*handler)()) {
    connect(item, &QAction::triggered, this, guard(handler));
  };

  onClick(readGainsButton_, &CompressorWindow::OnReadGains);
  onClick(programButton_, &CompressorWindow::OnProgram);
  onClick(muteButton_, &CompressorWindow::OnMute);
  onClick(unityGainButton_, &CompressorWindow::OnUnityGain);
  for (const auto& [button, code] : {std::pair{readTxFunctionButton_, CmdReadTxFunction},
                                     std::pair{readTxInUseButton_, CmdReadTxInUse},
                                     std::pair{readKneesButton_, CmdReadKnees},
                                     std::pair{readInputMagnitudesButton_, CmdReadInputMagnitudes},
                                     std::pair{readAttackReleaseButton_, CmdReadAttackRelease}}) {
    connect(button, &QPushButton::clicked, this, [this, code] { Guarded(prompts_, [this, code] { OnRead(code); }); });
  }

  onChange(attackEdit_, &CompressorWindow::OnAttackChange);
  onChange(releaseEdit_, &CompressorWindow::OnReleaseChange);
  onChange(kneeCalibrationEdit_, &CompressorWindow::OnKneeCalibrationChange);

  connect(leftGrid_, &StringGrid::Click, this, guard(&CompressorWindow::OnLeftGridClick));
  connect(rightGrid_, &StringGrid::Click, this, guard(&CompressorWindow::OnRightGridClick));
  connect(levelBar_, &LevelScrollBar::Change, this,
          [this](int position) { Guarded(prompts_, [this, position] { OnLevelChange(position); }); });

  onChoose(saveConfigurationItem_, &CompressorWindow::OnSaveConfiguration);
  onChoose(loadConfigurationItem_, &CompressorWindow::OnLoadConfiguration);
  onChoose(exitItem_, &CompressorWindow::OnExit);
  onChoose(dllVersionItem_, &CompressorWindow::OnDllVersion);
}

}  // namespace varnholt::ui
