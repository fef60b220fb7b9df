// SPDX-License-Identifier: GPL-3.0-or-later
// A sound file as the board's input: any rate and channel count libsndfile
// reads, converted once to 24 kHz and played in a loop. A mono file feeds
// both ears; otherwise the first channel is the left ear, the second the right.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace varnholt::board::audio {

class WavInput {
 public:
  // Longest file taken in, at its own rate.
  static constexpr int MaxSeconds = 10 * 60;

  // Reads and converts the whole file, opened as an InputFile (never waiting
  // on a FIFO or a device). Throws std::runtime_error with the reason
  // (InputFile's OperationError, libsndfile's text, "longer than ten
  // minutes", "holds no sound").
  explicit WavInput(const std::filesystem::path& path);

  // The next `count` samples per ear; copies only, for the real-time thread.
  void Fill(float* left, float* right, int count) noexcept;
  std::size_t Frames() const { return left_.size(); }

 private:
  std::vector<float> left_, right_;
  std::size_t position_ = 0;
};

}  // namespace varnholt::board::audio
