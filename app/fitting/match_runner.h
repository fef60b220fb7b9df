// SPDX-License-Identifier: GPL-3.0-or-later
// "Match to target" off the window's thread: MatchToTargets on a thread of
// its own, its progress and result handed to the window's thread by queued
// calls; Cancel asks it to stop (it then returns the best fitting so far).
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <thread>

#include "fitting/target_matching.h"

namespace varnholt::fitting_window {

class MatchRunner : public QObject {
  Q_OBJECT

 public:
  explicit MatchRunner(QObject* parent = nullptr);
  // Stops a match under way and waits for it.
  ~MatchRunner() override;

  // Starts a match from the fitting in use; does nothing while one runs.
  void Start(const fitting::Prescription& prescription, std::int32_t attackBlocks, std::int32_t releaseBlocks,
             const Configuration& inUse);
  void Cancel();
  bool Running() const { return running_; }

 signals:
  void Progressed(double fraction);
  void Finished(const varnholt::fitting::MatchResult& result);
  void Failed(const QString& why);

 private:
  std::jthread thread_;
  bool running_ = false;  // on the window's thread
};

}  // namespace varnholt::fitting_window
