// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sound_files.h"

#include "errors/command_failure.h"
#include "errors/operation_error.h"
#include "files/input_file.h"

namespace varnholt::cli {

namespace {

// Keeps the source's sample encoding and drops its container and byte-order bits, so 16-bit FLAC
// becomes 16-bit PCM WAV. A Vorbis source has no WAV counterpart, fails sf_format_check and ends
// as 32-bit float.
int WavFormatFor(int sampleRate, int channels, int sourceFormat) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | (sourceFormat & SF_FORMAT_SUBMASK);
  if (sf_format_check(&info)) return info.format;
  return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

// The handle object can exist around a null SNDFILE after a failed open, so both are tested.
bool Opened(SndfileHandle& file) { return file && file.rawHandle() != nullptr; }

// A descriptor of a regular file, opened without waiting on a pipe or device.
int OpenRegularFile(const std::filesystem::path& path) {
  try {
    // Release hands the descriptor over; close_desc=true in the constructor below makes libsndfile
    // its new owner.
    return InputFile(path).Release();
  } catch (const OperationError& error) {
    throw FileFailure(path, error.what());
  }
}

}  // namespace

SoundReader::SoundReader(const std::filesystem::path& path)
    : path_(path), file_(OpenRegularFile(path), /*close_desc=*/true, SFM_READ) {
  if (!Opened(file_)) throw FileFailure(path, sf_strerror(nullptr));
  if (Channels() < 1 || SampleRate() < 1) throw FileFailure(path, "no sound in the file");
}

long long SoundReader::Read(float* interleaved, long long frames) {
  const sf_count_t read = file_.readf(interleaved, frames);
  // A short count is also how the end of the file looks, so it is a failure only when libsndfile
  // has set an error.
  if (read < 0 || (read < frames && file_.error() != SF_ERR_NO_ERROR)) throw FileFailure(path_, file_.strError());
  return read;
}

WavWriter::WavWriter(int descriptor, int sampleRate, int channels, int sourceFormat,
                     const std::filesystem::path& shownPath)
    : shownPath_(shownPath),
      file_(descriptor, /*close_desc=*/false, SFM_WRITE, WavFormatFor(sampleRate, channels, sourceFormat), channels,
            sampleRate) {
  if (!Opened(file_)) throw FileFailure(shownPath, sf_strerror(nullptr));
  file_.command(SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

void WavWriter::Write(const float* interleaved, long long frames) {
  if (file_.writef(interleaved, frames) != frames) throw FileFailure(shownPath_, file_.strError());
}

void WavWriter::Finish() {
  // The header is updated while the handle still exists, because its error state goes with it.
  // Assigning an empty handle then closes the sound file but not the descriptor.
  file_.command(SFC_UPDATE_HEADER_NOW, nullptr, 0);
  if (file_.error() != SF_ERR_NO_ERROR) throw FileFailure(shownPath_, file_.strError());
  file_ = SndfileHandle();
}

}  // namespace varnholt::cli
