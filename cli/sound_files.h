// Sound files read and written piece by piece with libsndfile.
#pragma once

#include <sndfile.h>

#include <filesystem>
#include <memory>

namespace varnholt::cli {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

class SoundReader {
 public:
  // Throws CommandFailure naming the file and the reason.
  explicit SoundReader(const std::filesystem::path& path);

  int SampleRate() const { return info_.samplerate; }
  int Channels() const { return info_.channels; }
  int Format() const { return info_.format; }
  long long Frames() const { return info_.frames; }

  // Reads up to `frames` interleaved frames; returns how many were read (0 at the end).
  long long Read(float* interleaved, long long frames);

 private:
  std::filesystem::path path_;
  SF_INFO info_{};
  SndfileHandle file_;
};

class WavWriter {
 public:
  // A WAV file with the sample format of `sourceFormat` when WAV can hold it,
  // else 32-bit float; integer formats are clipped, not wrapped. Failures
  // throw CommandFailure naming `shownPath`.
  WavWriter(const std::filesystem::path& path, int sampleRate, int channels, int sourceFormat,
            const std::filesystem::path& shownPath);

  void Write(const float* interleaved, long long frames);
  void Close();

 private:
  std::filesystem::path shownPath_;
  SndfileHandle file_;
};

}  // namespace varnholt::cli
