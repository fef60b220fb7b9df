// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/speech_measurer.h"

#include <QMetaObject>
#include <exception>

#include "fitting/loaded_fitting.h"

namespace varnholt::fitting_window {

SpeechMeasurer::SpeechMeasurer(QObject* parent)
    : QObject(parent), thread_([this](std::stop_token stop) { Run(stop); }) {}

SpeechMeasurer::~SpeechMeasurer() {
  thread_.request_stop();
  wake_.notify_all();
  thread_.join();
}

void SpeechMeasurer::Measure(const Configuration& configuration) {
  {
    std::lock_guard lock(mutex_);
    waiting_ = configuration;
    waitingNumber_ = ++requested_;
  }
  wake_.notify_all();
}

void SpeechMeasurer::Run(std::stop_token stop) {
  while (true) {
    Configuration configuration;
    unsigned long long number = 0;
    {
      std::unique_lock lock(mutex_);
      if (!wake_.wait(lock, stop, [this] { return waiting_.has_value(); })) return;
      configuration = std::move(*waiting_);
      waiting_.reset();
      number = waitingNumber_;
    }
    try {
      const fitting::Fitting measured = fitting::FittingOf(configuration, std::nullopt);
      auto levels = fitting::CheckWithSpeech(measured.block, fitting::SpeechLevelsDbSpl, measured.limits);
      QMetaObject::invokeMethod(
          this,
          [this, number, levels = std::move(levels)] {
            if (number != requested_) return;  // a newer one is on its way
            delivered_ = number;
            emit Measured(levels);
          },
          Qt::QueuedConnection);
    } catch (const std::exception& error) {
      QMetaObject::invokeMethod(
          this,
          [this, number, why = QString::fromUtf8(error.what())] {
            if (number != requested_) return;
            delivered_ = number;
            emit Failed(why);
          },
          Qt::QueuedConnection);
    }
  }
}

}  // namespace varnholt::fitting_window
