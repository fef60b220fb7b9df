#include "cli/audio_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <memory>

#include "cli/command_failure.h"

namespace varnholt::cli {

namespace {

struct SndfileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

int WavFormatFor(const Audio& audio) {
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = audio.channels;
  info.format = SF_FORMAT_WAV | (audio.format & SF_FORMAT_SUBMASK);
  if (sf_format_check(&info)) return info.format;
  return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

}  // namespace

Audio ReadAudio(const std::filesystem::path& path) {
  // The system's reason for a file that cannot be opened at all reads better than libsndfile's.
  const int probe = open(path.c_str(), O_RDONLY);
  if (probe < 0) throw FileFailure(path, std::strerror(errno));
  close(probe);
  SF_INFO info{};
  SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) throw FileFailure(path, sf_strerror(nullptr));
  if (info.channels < 1 || info.samplerate < 1) throw FileFailure(path, "no sound in the file");
  Audio audio;
  audio.sampleRate = info.samplerate;
  audio.channels = info.channels;
  audio.format = info.format;
  audio.samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  const sf_count_t read = sf_readf_float(file.get(), audio.samples.data(), info.frames);
  if (read != info.frames) throw FileFailure(path, "the file ends early or cannot be read");
  return audio;
}

void WriteWav(const std::filesystem::path& path, const Audio& audio, const std::filesystem::path& shownPath) {
  SF_INFO info{};
  info.samplerate = audio.sampleRate;
  info.channels = audio.channels;
  info.format = WavFormatFor(audio);
  SndfileHandle file(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file) throw FileFailure(shownPath, sf_strerror(nullptr));
  sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const sf_count_t frames = audio.Frames();
  if (sf_writef_float(file.get(), audio.samples.data(), frames) != frames) {
    throw FileFailure(shownPath, sf_strerror(file.get()));
  }
  if (sf_close(file.release()) != 0) throw FileFailure(shownPath, "the file could not be completed");
}

}  // namespace varnholt::cli
