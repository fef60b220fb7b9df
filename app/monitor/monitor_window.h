// SPDX-License-Identifier: GPL-3.0-or-later
// The live view of the running board: a line on the connection, the board's
// state and program, a pause button and the chosen band, and per ear the
// band levels, the band gains, the chosen band's input/output curve with its
// operating point, and that band's numbers in words.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <array>
#include <filesystem>
#include <optional>

#include "app/monitor/band_bars.h"
#include "app/monitor/band_curve_view.h"
#include "app/monitor/board_feed.h"

namespace varnholt::monitor {

class MonitorWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Watches the board serving `socket`; starts following it at once.
  explicit MonitorWindow(const std::filesystem::path& socket, QWidget* parent = nullptr);

 private:
  struct EarPanel {
    BandBars* levels = nullptr;
    BandBars* gains = nullptr;
    BandCurveView* curve = nullptr;
    QLabel* readout = nullptr;
  };

  QWidget* MakeEarPanel(Ear ear);
  bool Paused() const { return pause_->isChecked(); }
  void OnConnected(const board::wire::Status& status);
  void OnLost(const QString& why);
  void OnStatus(const board::wire::Status& status);
  void OnSnapshot(const board::wire::Snapshot& snapshot);
  void OnPauseToggled(bool paused);
  void ChooseBand(int band);
  void ShowSnapshot(const board::wire::Snapshot& snapshot);
  void ShowReadouts();
  void ShowState();
  void ClearLevels();

  QLabel* banner_;
  QLabel* state_;
  QLabel* program_;
  QLabel* limits_;
  QPushButton* pause_;
  QComboBox* band_;
  std::array<EarPanel, 2> ears_;
  BoardFeed feed_;

  bool connected_ = false;
  std::optional<board::wire::Snapshot> latest_;  // the last one received
  std::optional<board::wire::Snapshot> shown_;   // the one on screen
};

}  // namespace varnholt::monitor
