#include <cmath>
#include <cstdio>
#include <string>

#include "cli/audio_file.h"
#include "cli/command_failure.h"
#include "cli/commands.h"
#include "cli/fitting.h"
#include "cli/offline_processing.h"
#include "cli/progress_bar.h"
#include "cli/replacement_file.h"
#include "cli/sample_rate_conversion.h"

namespace varnholt::cli {

namespace {

constexpr int MaxChannels = 2;

// Both ears at the engine's rate and level scale; a mono file feeds both.
EarSignals EarInputs(const Audio& audio, float scale) {
  const std::size_t frames = static_cast<std::size_t>(audio.Frames());
  const std::size_t converted = ConvertedLength(frames, audio.sampleRate, board::SampleRate);
  const auto channel = [&](std::size_t index) {
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) samples[i] = audio.samples[i * audio.channels + index] * scale;
    return ConvertSampleRate(samples, audio.sampleRate, board::SampleRate, converted);
  };
  EarSignals inputs{channel(0), {}};
  inputs.right = audio.channels == 1 ? inputs.left : channel(1);
  return inputs;
}

// Back to the file's rate, scale and length; a mono file keeps the left ear.
Audio OutputAudio(const EarSignals& outputs, const Audio& input, float scale) {
  const std::size_t frames = static_cast<std::size_t>(input.Frames());
  Audio output{input.sampleRate, input.channels, input.format, {}};
  output.samples.resize(frames * static_cast<std::size_t>(input.channels));
  const std::vector<float> left = ConvertSampleRate(outputs.left, board::SampleRate, input.sampleRate, frames);
  const std::vector<float> right = input.channels == 1
                                       ? std::vector<float>()
                                       : ConvertSampleRate(outputs.right, board::SampleRate, input.sampleRate, frames);
  for (std::size_t i = 0; i < frames; ++i) {
    if (input.channels == 1) {
      output.samples[i] = left[i] / scale;
    } else {
      output.samples[2 * i] = left[i] / scale;
      output.samples[2 * i + 1] = right[i] / scale;
    }
  }
  return output;
}

}  // namespace

void RunProcess(const CommandLine& line) {
  const std::string& hacFile = line.files.at(0);
  const std::string& inFile = line.files.at(1);
  const std::string& outFile = line.files.at(2);

  const Fitting fitting = LoadFitting(hacFile, std::nullopt);
  const Audio input = ReadAudio(inFile);
  if (input.channels > MaxChannels) {
    throw FileFailure(inFile, "has " + std::to_string(input.channels) +
                                  " channels; only mono and stereo files can be processed");
  }
  if (!CanConvertSampleRate(input.sampleRate, board::SampleRate)) {
    throw FileFailure(inFile, "a sample rate of " + std::to_string(input.sampleRate) +
                                  " Hz is too far from 24000 Hz to convert");
  }
  const auto scale = static_cast<float>(board::SineAmplitude(line.fullScaleDbSpl));
  if (!std::isnormal(scale) || !std::isnormal(1.0f / scale)) {
    throw UsageError(Command::Process, "--full-scale " + std::to_string(line.fullScaleDbSpl) +
                                           " dB SPL is out of the range the board can take");
  }
  ReplacementFile output(outFile);

  board::CompressorEngine engine;
  engine.Program(fitting.block);
  ProgressBar bar(stderr, WantsProgressBar(stderr, static_cast<double>(input.Frames()) / input.sampleRate));
  const EarSignals outputs = RunEngine(engine, EarInputs(input, scale), [&bar](double done) { bar.Show(done); });
  WriteWav(output.TemporaryPath(), OutputAudio(outputs, input, scale), outFile);
  output.Commit();
}

}  // namespace varnholt::cli
