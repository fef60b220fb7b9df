// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/period_adapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace varnholt::board::audio {

namespace {

// The board block played back as captured, for the dry runs.
class PassThrough final : public SampleHandler {
 public:
  void RunSamples(const float* captureLeft, const float* captureRight, float* playLeft, float* playRight,
                  int count) noexcept override {
    std::copy(captureLeft, captureLeft + count, playLeft);
    std::copy(captureRight, captureRight + count, playRight);
  }
};

// A second of periods, and enough of them for the block and period pattern
// to repeat many times.
std::size_t DryRunPeriods(int rate, std::size_t period) {
  return std::max<std::size_t>(64, static_cast<std::size_t>(rate) / period);
}

// Stretches a converter's delay is measured over: its filter fills within a
// few, and the most it owes repeats with the pattern of frame counts.
constexpr std::size_t ConverterRunStretches = 64;

}  // namespace

void PeriodAdapter::FrameQueue::Drop(std::size_t frames) {
  frames = std::min(frames, frames_);
  std::memmove(samples_.data(), samples_.data() + 2 * frames, 2 * (frames_ - frames) * sizeof(float));
  frames_ -= frames;
}

PeriodAdapter::PeriodAdapter(int deviceRate, std::size_t maxPeriod)
    : deviceRate_(deviceRate),
      maxPeriod_(std::max<std::size_t>(1, maxPeriod)),
      down_(deviceRate, SampleRate),
      up_(SampleRate, deviceRate),
      interleaved_(2 * maxPeriod_),
      board_(down_.MaxOutputFrames(maxPeriod_) + BlockSize),
      played_(down_.MaxOutputFrames(maxPeriod_) + 2 * BlockSize),
      device_(2 * maxPeriod_ + 2 * up_.MaxOutputFrames(down_.MaxOutputFrames(maxPeriod_) + 2 * BlockSize)),
      dryLeft_(maxPeriod_),
      dryRight_(maxPeriod_) {
  Prepare(std::min<std::size_t>(maxPeriod_, BlockSize));
}

void PeriodAdapter::Restart(std::size_t silence) {
  down_.Reset();
  up_.Reset();
  board_.Clear();
  played_.Clear();
  device_.Clear();
  std::fill(device_.Front(), device_.Front() + 2 * silence, 0.0f);
  device_.Added(silence);
}

void PeriodAdapter::Prepare(std::size_t period) {
  period_ = std::clamp<std::size_t>(period, 1, maxPeriod_);
  const std::size_t periods = DryRunPeriods(deviceRate_, period_);
  PassThrough pass;

  // Without starting silence: the furthest the output falls behind what is
  // due is the silence it needs.
  Restart(0);
  std::int64_t queued = 0, due = 0, lowest = 0;
  for (std::size_t p = 0; p < periods; ++p) {
    queued += static_cast<std::int64_t>(Gather(nullptr, nullptr, period_, pass));
    device_.Clear();
    due += static_cast<std::int64_t>(period_);
    lowest = std::min(lowest, queued - due);
  }
  silence_ = static_cast<std::size_t>(-lowest);

  // With it: a click's loudest frame out tells the delay.
  Restart(silence_);
  const std::size_t clickAt = periods / 4 * period_;
  std::size_t loudestAt = clickAt;
  float loudest = 0.0f;
  for (std::size_t p = 0; p < periods; ++p) {
    std::fill(dryLeft_.begin(), dryLeft_.end(), 0.0f);
    std::fill(dryRight_.begin(), dryRight_.end(), 0.0f);
    const std::size_t first = p * period_;
    if (clickAt >= first && clickAt < first + period_) dryLeft_[clickAt - first] = 1.0f;
    Gather(dryLeft_.data(), dryRight_.data(), period_, pass);
    Play(dryLeft_.data(), dryRight_.data(), period_);
    for (std::size_t i = 0; i < period_; ++i) {
      if (std::abs(dryLeft_[i]) > loudest) {
        loudest = std::abs(dryLeft_[i]);
        loudestAt = first + i;
      }
    }
  }
  delayFrames_ = loudestAt - clickAt;

  const std::size_t boardStretch =
      std::max<std::size_t>(1, period_ * static_cast<std::size_t>(SampleRate) / static_cast<std::size_t>(deviceRate_));
  Restart(0);
  conversionInMs_ = ConverterDelayMs(down_, deviceRate_, SampleRate, period_, board_);
  Restart(0);
  conversionOutMs_ = ConverterDelayMs(up_, SampleRate, deviceRate_, boardStretch, device_);
  Restart(silence_);
}

double PeriodAdapter::ConverterDelayMs(StreamResampler& converter, int fromRate, int toRate, std::size_t stretch,
                                       FrameQueue& out) {
  // The converter places its output in time exactly, but holds back what it
  // cannot yet interpolate: the most it owes is its delay.
  const std::size_t stretches = ConverterRunStretches;
  std::fill(interleaved_.begin(), interleaved_.begin() + 2 * stretch, 0.0f);
  double owed = 0.0;
  std::size_t made = 0;
  for (std::size_t p = 1; p <= stretches; ++p) {
    out.Clear();
    made += converter.Convert(interleaved_.data(), stretch, out.Back(), out.Room());
    const double due = static_cast<double>(p * stretch) * toRate / fromRate;
    owed = std::max(owed, due - static_cast<double>(made));
  }
  out.Clear();
  return 1000.0 * owed / toRate;
}

std::size_t PeriodAdapter::Gather(const float* inLeft, const float* inRight, std::size_t frames,
                                  SampleHandler& handler) {
  for (std::size_t i = 0; i < frames; ++i) {
    interleaved_[2 * i] = inLeft != nullptr ? inLeft[i] : 0.0f;
    interleaved_[2 * i + 1] = inRight != nullptr ? inRight[i] : 0.0f;
  }
  board_.Added(down_.Convert(interleaved_.data(), frames, board_.Back(), board_.Room()));
  while (board_.Frames() > 0 && played_.Room() > 0) {
    const std::size_t part = std::min({board_.Frames(), played_.Room(), std::size_t{BlockSize}});
    const float* frame = board_.Front();
    for (std::size_t i = 0; i < part; ++i) {
      captureLeft_[i] = frame[2 * i];
      captureRight_[i] = frame[2 * i + 1];
    }
    handler.RunSamples(captureLeft_.data(), captureRight_.data(), playLeft_.data(), playRight_.data(),
                       static_cast<int>(part));
    float* out = played_.Back();
    for (std::size_t i = 0; i < part; ++i) {
      out[2 * i] = playLeft_[i];
      out[2 * i + 1] = playRight_[i];
    }
    played_.Added(part);
    board_.Drop(part);
  }
  const std::size_t queued = up_.Convert(played_.Front(), played_.Frames(), device_.Back(), device_.Room());
  device_.Added(queued);
  played_.Clear();
  return queued;
}

std::size_t PeriodAdapter::Play(float* outLeft, float* outRight, std::size_t frames) {
  const std::size_t ready = std::min(frames, device_.Frames());
  const float* frame = device_.Front();
  for (std::size_t i = 0; i < ready; ++i) {
    outLeft[i] = frame[2 * i];
    outRight[i] = frame[2 * i + 1];
  }
  std::fill(outLeft + ready, outLeft + frames, 0.0f);
  std::fill(outRight + ready, outRight + frames, 0.0f);
  device_.Drop(ready);
  return frames - ready;
}

bool PeriodAdapter::Process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                            std::size_t frames, SampleHandler& handler) noexcept {
  std::size_t short_ = 0;
  for (std::size_t done = 0; done < frames; done += maxPeriod_) {
    const std::size_t part = std::min(maxPeriod_, frames - done);
    Gather(inLeft + done, inRight + done, part, handler);
    short_ += Play(outLeft + done, outRight + done, part);
  }
  return short_ == 0;
}

}  // namespace varnholt::board::audio
