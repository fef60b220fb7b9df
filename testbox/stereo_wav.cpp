// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbox/stereo_wav.h"

#include <sndfile.hh>

#include <algorithm>
#include <stdexcept>

#include "errors/operation_error.h"
#include "files/input_file.h"
#include "files/replacement_file.h"

namespace varnholt::testbox {

namespace {

constexpr int Channels = 2;

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& reason) {
  throw std::runtime_error(path.string() + ": " + reason);
}

}  // namespace

void WriteStereoWav(const std::filesystem::path& path, const EarSignals& ears, int sampleRate) {
  try {
    ReplacementFile file(path);
    {
      SndfileHandle sound(file.Descriptor(), false, SFM_WRITE, SF_FORMAT_WAV | SF_FORMAT_FLOAT, Channels, sampleRate);
      if (sound.error() != 0) Fail(path, sound.strError());
      std::vector<float> frames(ears[0].size() * Channels);
      for (std::size_t n = 0; n < ears[0].size(); ++n) {
        frames[Channels * n] = ears[0][n];
        frames[Channels * n + 1] = ears[1][n];
      }
      if (sound.writef(frames.data(), static_cast<sf_count_t>(ears[0].size())) != static_cast<sf_count_t>(ears[0].size())) {
        Fail(path, sound.strError());
      }
    }
    file.Commit();
  } catch (const OperationError& error) {
    Fail(path, error.what());
  }
}

EarSignals ReadStereoWav(const std::filesystem::path& path, int sampleRate, std::size_t maxFrames) {
  int descriptor = -1;
  try {
    descriptor = InputFile(path).Release();
  } catch (const OperationError& error) {
    Fail(path, error.what());
  }
  SndfileHandle sound(descriptor, true);
  if (sound.error() != 0) Fail(path, sound.strError());
  if (sound.channels() != Channels || sound.samplerate() != sampleRate) {
    Fail(path, "is not a stereo recording at " + std::to_string(sampleRate) + " Hz");
  }
  const auto wanted = static_cast<sf_count_t>(std::min(static_cast<std::size_t>(std::max<sf_count_t>(0, sound.frames())), maxFrames));
  std::vector<float> frames(static_cast<std::size_t>(wanted) * Channels);
  const sf_count_t read = sound.readf(frames.data(), wanted);
  EarSignals ears;
  for (std::size_t n = 0; n < static_cast<std::size_t>(read); ++n) {
    ears[0].push_back(frames[Channels * n]);
    ears[1].push_back(frames[Channels * n + 1]);
  }
  return ears;
}

}  // namespace varnholt::testbox
