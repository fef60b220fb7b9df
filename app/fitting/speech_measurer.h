// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring a fitting with speech (as verify does) off the window's thread.
// A thread of its own measures the latest configuration asked for; a request
// made while measuring replaces any one still waiting, and only the result of
// the latest request is handed to the window's thread (Measured).
#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "config/hac_layout.h"
#include "fitting/speech_check.h"

namespace varnholt::fitting_window {

class SpeechMeasurer : public QObject {
  Q_OBJECT

 public:
  explicit SpeechMeasurer(QObject* parent = nullptr);
  // Waits for a measurement under way to end.
  ~SpeechMeasurer() override;

  void Measure(const Configuration& configuration);
  // Whether a measurement is under way or waiting (on the window's thread:
  // until the latest result has been handed over).
  bool Busy() const { return requested_ != delivered_; }

 signals:
  void Measured(const std::vector<varnholt::fitting::SpeechLevelResult>& levels);
  void Failed(const QString& why);

 private:
  void Run(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::optional<Configuration> waiting_;  // under mutex_
  unsigned long long waitingNumber_ = 0;  // under mutex_
  // On the window's thread: requests made and the last one answered.
  unsigned long long requested_ = 0;
  unsigned long long delivered_ = 0;
  std::jthread thread_;
};

}  // namespace varnholt::fitting_window
