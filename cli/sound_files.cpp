#include "cli/sound_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/command_failure.h"

namespace varnholt::cli {

namespace {

int WavFormatFor(int sampleRate, int channels, int sourceFormat) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | (sourceFormat & SF_FORMAT_SUBMASK);
  if (sf_format_check(&info)) return info.format;
  return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

}  // namespace

SoundReader::SoundReader(const std::filesystem::path& path) : path_(path) {
  // The system's reason for a file that cannot be opened at all reads better than libsndfile's.
  const int probe = open(path.c_str(), O_RDONLY);
  if (probe < 0) throw FileFailure(path, std::strerror(errno));
  close(probe);
  file_.reset(sf_open(path.c_str(), SFM_READ, &info_));
  if (!file_) throw FileFailure(path, sf_strerror(nullptr));
  if (info_.channels < 1 || info_.samplerate < 1) throw FileFailure(path, "no sound in the file");
}

long long SoundReader::Read(float* interleaved, long long frames) {
  const sf_count_t read = sf_readf_float(file_.get(), interleaved, frames);
  if (read < 0 || (read < frames && sf_error(file_.get()) != SF_ERR_NO_ERROR)) {
    throw FileFailure(path_, sf_strerror(file_.get()));
  }
  return read;
}

WavWriter::WavWriter(const std::filesystem::path& path, int sampleRate, int channels, int sourceFormat,
                     const std::filesystem::path& shownPath)
    : shownPath_(shownPath) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = WavFormatFor(sampleRate, channels, sourceFormat);
  file_.reset(sf_open(path.c_str(), SFM_WRITE, &info));
  if (!file_) throw FileFailure(shownPath, sf_strerror(nullptr));
  sf_command(file_.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void WavWriter::Write(const float* interleaved, long long frames) {
  if (sf_writef_float(file_.get(), interleaved, frames) != frames) {
    throw FileFailure(shownPath_, sf_strerror(file_.get()));
  }
}

void WavWriter::Close() {
  if (sf_close(file_.release()) != 0) throw FileFailure(shownPath_, "the file could not be completed");
}

}  // namespace varnholt::cli
