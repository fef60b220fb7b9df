// SPDX-License-Identifier: GPL-3.0-or-later
// Sound files read and written piece by piece with libsndfile.
#pragma once

#include <sndfile.hh>

#include <filesystem>

namespace varnholt::cli {

class SoundReader {
 public:
  // Opens without blocking and takes regular files only. Throws
  // CommandFailure naming the file and the reason.
  explicit SoundReader(const std::filesystem::path& path);

  int SampleRate() const { return file_.samplerate(); }
  int Channels() const { return file_.channels(); }
  int Format() const { return file_.format(); }
  long long Frames() const { return file_.frames(); }

  // Reads up to `frames` interleaved frames; returns how many were read (0 at the end).
  long long Read(float* interleaved, long long frames);

 private:
  std::filesystem::path path_;
  SndfileHandle file_;
};

class WavWriter {
 public:
  // A WAV file written to `descriptor` (left open), with the sample format of
  // `sourceFormat` when WAV can hold it, else 32-bit float; integer formats are
  // clipped, not wrapped. Failures throw CommandFailure naming `shownPath`.
  WavWriter(int descriptor, int sampleRate, int channels, int sourceFormat, const std::filesystem::path& shownPath);

  void Write(const float* interleaved, long long frames);
  // Writes the final header; nothing may be written after it.
  void Finish();

 private:
  std::filesystem::path shownPath_;
  SndfileHandle file_;
};

}  // namespace varnholt::cli
