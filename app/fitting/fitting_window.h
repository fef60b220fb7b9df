// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting window: the audiogram (picture and table), the rule with attack
// and release, per ear the gain for speech at 55, 65 and 75 dB SPL against
// the rule's targets or, toggled, the speech map (SPLogram) of the same
// measurement, "Match to target" with its progress and Cancel, fine
// tuning by band range, and the board, fitting file, audiogram file and
// report. Subject ID, operator and date of the test are typed in the window
// and kept for the session: they go on the report (and its proposed name),
// not into the .HAC, whose lines are fixed. Measuring and matching run off
// the window's thread.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/fitting/audiogram_table.h"
#include "app/fitting/audiogram_view.h"
#include "app/fitting/fitting_prompts.h"
#include "app/fitting/fitting_report.h"
#include "app/fitting/gain_chart_view.h"
#include "app/fitting/match_runner.h"
#include "app/fitting/speech_map_view.h"
#include "app/fitting/speech_measurer.h"
#include "config/hac_layout.h"
#include "fitting/fine_tuning.h"
#include "fitting/gain_figures.h"
#include "fitting/prescription_fit.h"
#include "fitting/speech_map.h"

namespace varnholt::fitting_window {

class FittingWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Programs the board serving `socket`; every box and dialog goes through `prompts`.
  FittingWindow(std::filesystem::path socket, FittingPrompts& prompts, QWidget* parent = nullptr);
  // Its controls outlive it a little (Qt deletes them after this class's
  // parts): whatever they still say then (an open table editor commits when
  // it loses the focus) no longer reaches the window.
  ~FittingWindow() override;

  // What the command line opens at the start; false (the error shown, nothing changed) when it does not read.
  bool OpenConfiguration(const std::filesystem::path& path);
  bool OpenAudiogram(const std::filesystem::path& path);
  // The plain fit of the audiogram by the rule, attack and release shown.
  void FitToRule();

  const fitting::Audiogram& CurrentAudiogram() const { return audiogram_; }
  const Configuration& CurrentConfiguration() const { return configuration_; }
  const fitting::GainFigures& Figures() const { return figures_; }
  const fitting::SpeechMaps& SpeechMapFigures() const { return speechMaps_; }
  // What "Save report" writes: the session as it stands.
  FittingReport Report() const;
  // Whether the charts wait for a measurement, and whether a match runs.
  bool Measuring() const { return measurer_.Busy(); }
  bool Matching() const { return runner_.Running(); }

 private:
  QWidget* MakeAudiogramPanel();
  QWidget* MakeRulePanel();
  QWidget* MakeMatchPanel();
  QWidget* MakeTuningPanel();
  QWidget* MakeFilePanel();
  // One ear's gain chart and speech map in one place, and the toggle between them.
  QWidget* MakeChartSlot(Ear ear);
  void Wire();

  std::optional<fitting::Prescription> Targets() const;
  void SetConfiguration(const Configuration& configuration);
  // The fitting is the file's as `path` holds it now.
  void SetFittingFile(const std::filesystem::path& path);
  void RefreshFigures();
  void RefreshSpeechMaps();
  // The same note over the gain charts and the speech maps ("Measuring…"; empty for none).
  void SetChartNotes(const QString& note);
  void SetMatching(bool matching);
  void Guard(const std::function<void()>& handler);

  // A new audiogram, rule or fitting also clears an earlier match's figures.
  void OnAudiogramEdited(const fitting::Audiogram& audiogram);
  void OnRuleChanged();
  void OnAttackReleaseChanged();
  void OnMeasured(const std::vector<fitting::SpeechLevelResult>& levels);
  void OnMatch();
  void OnMatchFinished(const fitting::MatchResult& result);
  void OnTune(fitting::TuningHandle handle, int stepDb);
  void OnOpenAudiogram();
  void OnSaveAudiogram();
  void OnOpenConfiguration();
  void OnSaveConfiguration();
  void OnProgram();
  void OnSaveReport();

  std::filesystem::path socket_;
  FittingPrompts& prompts_;

  fitting::Audiogram audiogram_;
  Configuration configuration_;
  std::vector<fitting::SpeechLevelResult> measured_;  // of configuration_ once measuring is done
  fitting::GainFigures figures_;
  fitting::SpeechMaps speechMaps_;
  // The fitting file last opened or saved, with the fitting it held then.
  std::optional<std::filesystem::path> fittingFile_;
  Configuration fileConfiguration_;
  // The board last programmed, with the fitting it was given.
  std::optional<BoardRecord> programmed_;
  Configuration programmedConfiguration_;

  AudiogramView* audiogramView_;
  QComboBox* editedEar_;
  AudiogramTable* audiogramTable_;
  QPushButton* openAudiogram_;
  QPushButton* saveAudiogram_;
  QComboBox* rule_;
  QSpinBox* attack_;
  QSpinBox* release_;
  QPushButton* fit_;
  QPushButton* match_;
  QProgressBar* progress_;
  QPushButton* cancel_;
  QLabel* matchFigures_;
  // Per ear, by EarIndex.
  std::array<GainChartView*, 2> charts_;
  std::array<SpeechMapView*, 2> speechMapViews_;
  std::array<QCheckBox*, 2> speechMapToggles_;
  QSpinBox* firstBand_;
  QSpinBox* lastBand_;
  QComboBox* tunedEars_;
  std::vector<QPushButton*> tuning_;
  QPushButton* openConfiguration_;
  QPushButton* saveConfiguration_;
  QPushButton* program_;
  QPushButton* saveReport_;
  QLineEdit* subject_;
  QLineEdit* operator_;
  QDateEdit* testDate_;
  QLabel* status_;
  // Everything that changes the fitting: off while a match runs.
  std::vector<QWidget*> editors_;

  // Last, so their threads stop before anything else goes.
  SpeechMeasurer measurer_;
  MatchRunner runner_;
};

}  // namespace varnholt::fitting_window
