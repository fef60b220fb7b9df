// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "board/engine/level_scale.h"
#include "cli/commands.h"
#include "cli/engine_stream.h"
#include "cli/progress_bar.h"
#include "cli/rate_converter.h"
#include "cli/sound_files.h"
#include "command/fitting_argument.h"
#include "errors/command_failure.h"
#include "files/output_file.h"
#include "files/output_name.h"
#include "fitting/loaded_fitting.h"

namespace varnholt::cli {

namespace {

constexpr int MaxChannels = 2;
constexpr long long ChunkFrames = 8192;

// A sample that is not a finite number (NaN, infinity) would spread through
// the engine's smoothing into everything after it: it is taken as silence.
float FiniteOrSilence(float sample, long long& replaced) {
  if (std::isfinite(sample)) return sample;
  ++replaced;
  return 0.0f;
}

// The file's frames as both ears' input in the engine's level scale; a mono
// file feeds both ears. Counts the samples taken as silence in `replaced`.
void ToEars(std::vector<float>& file, long long frames, int channels, float scale, std::vector<float>& ears,
            long long& replaced) {
  const auto width = static_cast<std::size_t>(channels);
  for (std::size_t i = 0; i < static_cast<std::size_t>(frames) * width; ++i) file[i] = FiniteOrSilence(file[i], replaced);
  ears.resize(static_cast<std::size_t>(2 * frames));
  for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
    ears[2 * i] = file[i * width] * scale;
    ears[2 * i + 1] = file[i * width + width - 1] * scale;
  }
}

// Writes the ears' output as the file's channels (a mono file keeps the left
// ear), never more frames than `limit` in all.
class EarsToFile {
 public:
  EarsToFile(WavWriter& writer, int channels, float scale) : writer_(writer), channels_(channels), scale_(scale) {}

  void Write(const std::vector<float>& ears, long long limit) {
    const long long frames = std::min(static_cast<long long>(ears.size() / 2), limit - written_);
    if (frames <= 0) return;
    buffer_.resize(static_cast<std::size_t>(frames * channels_));
    for (std::size_t i = 0; i < static_cast<std::size_t>(frames); ++i) {
      for (std::size_t c = 0; c < static_cast<std::size_t>(channels_); ++c) {
        const float sample = ears[2 * i + c] / scale_;
        buffer_[i * channels_ + c] = std::isfinite(sample) ? sample : 0.0f;  // a file never gets a NaN
      }
    }
    writer_.Write(buffer_.data(), frames);
    written_ += frames;
  }

  // Silence up to `frames` in all, should the converters have come out short.
  void PadTo(long long frames) {
    const std::vector<float> silence(static_cast<std::size_t>(2 * std::max(0LL, frames - written_)), 0.0f);
    Write(silence, frames);
  }

 private:
  WavWriter& writer_;
  int channels_;
  float scale_;
  std::vector<float> buffer_;
  long long written_ = 0;
};

// A WAV file's header is rewritten when the sound is complete, which a pipe
// cannot take: for standard output the file is made in an unnamed temporary
// file first (nothing to clean up, whatever ends the program) and copied out
// when complete.
class StandardOutputStaging {
 public:
  StandardOutputStaging() {
    // The system's temporary folder, found as every temporary folder of ours is.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) throw FileFailure("temporary file", "no folder for temporary files: " + error.message());
    descriptor_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor_ < 0) {
      throw FileFailure(folder.string(), std::string("cannot make a temporary file: ") + std::strerror(errno));
    }
  }
  ~StandardOutputStaging() { ::close(descriptor_); }
  StandardOutputStaging(const StandardOutputStaging&) = delete;
  StandardOutputStaging& operator=(const StandardOutputStaging&) = delete;

  int Descriptor() const { return descriptor_; }

  void CopyToStandardOutput() {
    if (::lseek(descriptor_, 0, SEEK_SET) != 0) Fail();
    std::vector<char> chunk(1 << 16);
    while (true) {
      const ssize_t got = ::read(descriptor_, chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) Fail();
      if (got == 0) return;
      std::cout.write(chunk.data(), got);  // a failed write is reported when the program ends
    }
  }

 private:
  [[noreturn]] void Fail() { throw FileFailure("temporary file", std::strerror(errno)); }

  int descriptor_ = -1;
};

constexpr double DefaultFullScaleDbSpl = 100.0;

// The factor from file samples to the engine's level scale; the value is
// named in an error as it was typed.
float EngineScale(const Arguments& arguments) {
  const double fullScaleDbSpl = arguments.Number("--full-scale", "dB SPL").value_or(DefaultFullScaleDbSpl);
  const auto scale = static_cast<float>(board::SineAmplitude(fullScaleDbSpl));
  if (!std::isnormal(scale) || !std::isnormal(1.0f / scale)) {
    throw UsageError("--full-scale " + arguments.Text("--full-scale").value_or("") +
                     " dB SPL is out of the range the board can take");
  }
  return scale;
}

void RunProcess(const Arguments& arguments) {
  const std::string hacFile = arguments.Positional(0);
  const std::string inFile = arguments.Positional(1);
  const std::string outFile = arguments.Positional(2);
  RequireOutputName("the output sound file's name", outFile,
                    {.endings = {".wav"}, .standardOutput = true, .withoutExtension = true});
  const float scale = EngineScale(arguments);



  const fitting::Fitting fitting = fitting::LoadFitting(hacFile, std::nullopt);
  SoundReader reader(inFile);
  const int rate = reader.SampleRate();
  const int channels = reader.Channels();
  if (channels > MaxChannels) {
    throw FileFailure(inFile, "has " + std::to_string(channels) + " channels; only mono and stereo files can be processed");
  }
  if (!CanConvertSampleRate(rate, SampleRate)) {
    throw FileFailure(inFile, "a sample rate of " + std::to_string(rate) + " Hz is too far from " + std::to_string(SampleRate) + " Hz to convert");
  }

  std::optional<OutputFile> output;
  std::optional<StandardOutputStaging> staging;
  if (IsStandardOutput(outFile)) {
    staging.emplace();
  } else {
    output.emplace(outFile);
  }
  WavWriter writer(output ? output->Descriptor() : staging->Descriptor(), rate, channels, reader.Format(),
                   output ? outFile : std::string("standard output"));
  board::CompressorEngine engine;
  engine.Program(fitting.block);
  engine.SetLimits(FittingLimits(arguments, fitting));
  EngineStream stream(engine);
  RateConverter toBoard(rate, SampleRate, 2);
  RateConverter fromBoard(SampleRate, rate, 2);
  EarsToFile toFile(writer, channels, scale);
  ProgressBar bar(stderr, WantsProgressBar(stderr, static_cast<double>(reader.Frames()) / rate));

  std::vector<float> file(static_cast<std::size_t>(ChunkFrames * channels));
  std::vector<float> ears, atBoardRate, processed, atFileRate;
  long long framesRead = 0;
  long long notFinite = 0;
  bool last = false;
  while (!last) {
    const long long frames = reader.Read(file.data(), ChunkFrames);
    framesRead += frames;
    last = frames < ChunkFrames;
    ToEars(file, frames, channels, scale, ears, notFinite);
    atBoardRate.clear();
    toBoard.Convert(ears.data(), static_cast<std::size_t>(frames), last, atBoardRate);
    processed.clear();
    stream.Push(atBoardRate.data(), atBoardRate.size() / 2, processed);
    if (last) stream.Finish(processed);
    atFileRate.clear();
    fromBoard.Convert(processed.data(), processed.size() / 2, last, atFileRate);
    toFile.Write(atFileRate, framesRead);
    if (reader.Frames() > 0) bar.Show(static_cast<double>(framesRead) / static_cast<double>(reader.Frames()));
  }
  toFile.PadTo(framesRead);
  writer.Finish();
  if (output) {
    output->Commit();
  } else {
    staging->CopyToStandardOutput();
  }
  if (notFinite > 0) {
    std::fprintf(stderr, "varnholt: %s: %lld samples were not finite numbers and were taken as silence\n",
                 inFile.c_str(), notFinite);
  }
}

}  // namespace

CommandSpec ProcessCommand() {
  return {
      .name = "process",
      .synopsis = "FILE.HAC IN.wav OUT.wav|- [--full-scale DB] [--no-limit]",
      .summary = "compress a sound file with the board's engine",
      .description = "Runs the board's compressor, programmed with the fitting in FILE.HAC, over\n"
                     "IN.wav and writes OUT.wav with the same rate, channels and length. As on\n"
                     "the board, each band is held at its Max Output and every sample within a\n"
                     "fresh board's ceiling (--no-limit: neither). Stereo\n"
                     "feeds the left and right ears; mono feeds both and keeps the left ear.\n"
                     "Other rates than 24000 Hz are converted for processing and back.\n"
                     "An OUT of - writes the WAV file to standard output.\n",
      .options = {{"--full-scale", "DB", "dB SPL of a full-scale sine (default 100)"}, NoLimitOption()},
      .minArguments = 3,
      .maxArguments = 3,
      .run = RunProcess,
  };
}

}  // namespace varnholt::cli
