// SPDX-License-Identifier: GPL-3.0-or-later
// Turns an audio device's periods (any rate, any number of frames) into the
// board's 24 kHz and back, with a fixed delay.
//
// Each period: the captured frames are converted to 24 kHz and go through
// the SampleHandler at once, in stretches of up to a block (no waiting for
// whole blocks); the output is converted back and played in the same period.
// The output queue starts with the least silence that keeps it from ever
// running short, found by a dry run of the same period sizes (both
// converters give the same frame counts for any sound), so the delay is
// fixed and as small as the converters allow.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/audio/sample_handler.h"
#include "board/audio/stream_resampler.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board::audio {

class PeriodAdapter {
 public:
  // Allocates for periods of up to `maxPeriod` frames; throws
  // std::runtime_error when the rate cannot be converted.
  PeriodAdapter(int deviceRate, std::size_t maxPeriod);

  // Starts afresh for periods of `period` frames (1..maxPeriod), measuring
  // the delay. Allocates nothing, so a device may call it between periods.
  void Prepare(std::size_t period);
  // One period of `frames` frames per ear in and out (periods of another
  // size than prepared for play with another delay). Returns false when the
  // output ran short and silence was played in its place.
  bool Process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, std::size_t frames,
               SampleHandler& handler) noexcept;

  std::size_t Period() const { return period_; }
  // Frames at the device rate by which the output lags the input, without
  // what the handler adds: conversion both ways and the silence the output
  // starts with.
  std::size_t DelayFrames() const { return delayFrames_; }
  // The converters' own delays in ms, each measured alone: what it holds
  // back at most, to 24 kHz and back to the device's rate (0 when the
  // device runs at 24 kHz).
  double ConversionInMs() const { return conversionInMs_; }
  double ConversionOutMs() const { return conversionOutMs_; }

 private:
  // Interleaved stereo frames, taken from the front.
  class FrameQueue {
   public:
    explicit FrameQueue(std::size_t capacity) : samples_(2 * capacity) {}
    float* Front() { return samples_.data(); }
    float* Back() { return samples_.data() + 2 * frames_; }
    std::size_t Frames() const { return frames_; }
    std::size_t Room() const { return samples_.size() / 2 - frames_; }
    void Added(std::size_t frames) { frames_ += frames; }
    void Drop(std::size_t frames);
    void Clear() { frames_ = 0; }

   private:
    std::vector<float> samples_;
    std::size_t frames_ = 0;
  };

  void Restart(std::size_t silence);
  // Converts a period (null: silence), runs the blocks it fills and queues
  // their output for playing; returns the frames queued.
  std::size_t Gather(const float* inLeft, const float* inRight, std::size_t frames, SampleHandler& handler);
  // The delay of one converter in ms, fed stretches of `stretch` frames at
  // `fromRate`: the most output at `toRate` it owes at any time.
  double ConverterDelayMs(StreamResampler& converter, int fromRate, int toRate, std::size_t stretch,
                          FrameQueue& out);
  // Plays `frames` frames from the queue; returns how many were short.
  std::size_t Play(float* outLeft, float* outRight, std::size_t frames);

  int deviceRate_;
  std::size_t maxPeriod_;
  std::size_t period_ = 0;
  std::size_t silence_ = 0;
  std::size_t delayFrames_ = 0;
  double conversionInMs_ = 0.0, conversionOutMs_ = 0.0;
  StreamResampler down_, up_;
  std::vector<float> interleaved_;
  FrameQueue board_, played_, device_;
  std::array<float, BlockSize> captureLeft_{}, captureRight_{}, playLeft_{}, playRight_{};
  std::vector<float> dryLeft_, dryRight_;  // one period, for Prepare's dry runs
};

}  // namespace varnholt::board::audio
