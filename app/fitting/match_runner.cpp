// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/match_runner.h"

#include <QMetaObject>
#include <exception>

namespace varnholt::fitting_window {

MatchRunner::MatchRunner(QObject* parent) : QObject(parent) {}

MatchRunner::~MatchRunner() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void MatchRunner::Start(const fitting::Prescription& prescription, std::int32_t attackBlocks,
                        std::int32_t releaseBlocks, const Configuration& inUse) {
  if (running_) return;
  if (thread_.joinable()) thread_.join();  // the last one, already finished
  running_ = true;
  thread_ = std::jthread([this, prescription, attackBlocks, releaseBlocks, inUse](std::stop_token stop) {
    const auto post = [this](auto call) { QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection); };
    try {
      auto result = fitting::MatchToTargets(
          prescription, attackBlocks, releaseBlocks,
          [this, &post](double fraction) { post([this, fraction] { emit Progressed(fraction); }); }, stop, inUse);
      post([this, result = std::move(result)] {
        running_ = false;
        emit Finished(result);
      });
    } catch (const std::exception& error) {
      post([this, why = QString::fromUtf8(error.what())] {
        running_ = false;
        emit Failed(why);
      });
    }
  });
}

void MatchRunner::Cancel() { thread_.request_stop(); }

}  // namespace varnholt::fitting_window
