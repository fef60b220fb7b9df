// Sound files read and written whole with libsndfile.
#pragma once

#include <filesystem>
#include <vector>

namespace varnholt::cli {

struct Audio {
  int sampleRate = 0;
  int channels = 0;
  int format = 0;              // libsndfile's format code of the file read
  std::vector<float> samples;  // interleaved, frames x channels

  long long Frames() const { return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0; }
};

// Throws CommandFailure naming the file and libsndfile's reason.
Audio ReadAudio(const std::filesystem::path& path);

// Writes a WAV file with the sample format of `audio.format` when WAV can
// hold it, else 32-bit float; integer formats are clipped, not wrapped.
// Throws CommandFailure naming `shownPath` (the name the user gave).
void WriteWav(const std::filesystem::path& path, const Audio& audio, const std::filesystem::path& shownPath);

}  // namespace varnholt::cli
