// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt process: levels through a fitting, unity, alignment, rates, channels and bad input.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

#include "board/engine/band_level.h"
#include "board/engine/compressor_engine.h"
#include "board/engine/level_scale.h"
#include "tables/ear_table.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/cli/wav_fixture.h"
#include "tests/support/small_file_system.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace varnholt::cli::test {

using test_support::SmallFileSystem;
using test_support::TemporaryFolder;
namespace {

constexpr int BoardRate = 24000;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every band of both ears the same.
HacFixture EveryBand(const std::string& maxOutput, const std::string& highGain, const std::string& knee,
                     const std::string& lowGain) {
  HacFixture fixture;
  fixture.SetAllBands(Side::Both, MaxOutputRow, maxOutput)
      .SetAllBands(Side::Both, HighGainRow, highGain)
      .SetAllBands(Side::Both, KneeRow, knee)
      .SetAllBands(Side::Both, LowGainRow, lowGain);
  return fixture;
}

class ProcessCommand : public ::testing::Test {
 protected:
  ProgramRun Process(const HacFixture& fitting, const Sound& input, std::vector<std::string> options = {}) {
    fitting.Write(hac_);
    WriteSound(in_, input);
    std::vector<std::string> arguments{"process", hac_.string(), in_.string(), out_.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunVarnholt(arguments);
  }

  TemporaryFolder folder_;
  const std::filesystem::path hac_ = folder_ / "fitting.HAC";
  const std::filesystem::path in_ = folder_ / "in.wav";
  const std::filesystem::path out_ = folder_ / "out.wav";
};

TEST_F(ProcessCommand, AToneComesOutAtTheLevelTheGainRulePredicts) {
  struct Case {
    const char* region;
    HacFixture fitting;
    double inputDbSpl;
    double fullScaleDbSpl;
    double expectedDbSpl;
  };
  // Knee K = TK + 100 (calibration 100) in magnitude units; a band at X dB SPL reads X + 100.
  const std::vector<Case> cases = {
      {"below the knee: L-Gain", EveryBand("120", "0", "100", "20"), 60.0, 100.0, 80.0},
      {"at the knee: held there", EveryBand("120", "0", "80", "20"), 70.0, 100.0, 80.0},
      {"above: H-Gain carries", EveryBand("120", "5", "80", "30"), 90.0, 100.0, 95.0},
      {"full scale at 120 dB SPL", EveryBand("120", "0", "100", "20"), 60.0, 120.0, 80.0},
  };
  const std::size_t frames = 2 * BoardRate;
  for (const Case& c : cases) {
    const double amplitude = std::pow(10.0, (c.inputDbSpl - c.fullScaleDbSpl) / 20.0);
    const auto tone = Tone(1000.0, amplitude, BoardRate, frames);
    const ProgramRun run = Process(c.fitting, {BoardRate, 2, Interleave({tone, tone})},
                                   {"--full-scale", std::to_string(c.fullScaleDbSpl)});
    ASSERT_EQ(run.status, 0) << c.region << ": " << run.err;
    const Sound output = ReadSound(out_);
    ASSERT_EQ(output.Frames(), frames);
    for (int ear = 0; ear < 2; ++ear) {
      const double level = LevelDbFs(output.Channel(ear), frames / 2, frames) + c.fullScaleDbSpl;
      EXPECT_NEAR(level, c.expectedDbSpl, 0.5) << c.region << ", ear " << ear;
    }
  }
}

TEST_F(ProcessCommand, UnitySettingsGiveTheInputBackAlignedAndWhole) {
  const std::size_t frames = BoardRate + 77;  // not a whole number of blocks
  const Sound input{BoardRate, 2, Interleave({Noise(1, 0.3, frames), Noise(2, 0.1, frames)})};
  const ProgramRun run = Process(HacFixture(), input);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const Sound output = ReadSound(out_);
  ASSERT_EQ(output.rate, BoardRate);
  ASSERT_EQ(output.channels, 2);
  ASSERT_EQ(output.samples.size(), input.samples.size());
  double worst = 0.0;
  for (std::size_t i = 0; i < input.samples.size(); ++i) {
    worst = std::max(worst, std::fabs(static_cast<double>(output.samples[i]) - input.samples[i]));
  }
  EXPECT_LT(worst, 1e-4);
}

TEST_F(ProcessCommand, AMonoFileFeedsBothEarsAndKeepsTheLeftOne) {
  HacFixture fitting;
  fitting.SetAllBands(Side::Left, LowGainRow, "20").SetAllBands(Side::Both, KneeRow, "100");
  const std::size_t frames = BoardRate;
  const ProgramRun run = Process(fitting, {BoardRate, 1, Tone(1000.0, 0.01, BoardRate, frames)});
  ASSERT_EQ(run.status, 0) << run.err;
  const Sound output = ReadSound(out_);
  ASSERT_EQ(output.channels, 1);
  ASSERT_EQ(output.Frames(), frames);
  EXPECT_NEAR(LevelDbFs(output.samples, frames / 2, frames), -20.0, 0.5);
}

TEST_F(ProcessCommand, Another44100HzFileKeepsItsRateLengthAndSound) {
  constexpr int Rate = 44100;
  const std::size_t frames = Rate + 1234;
  const auto tone = Tone(1000.0, 0.25, Rate, frames);
  const ProgramRun run = Process(HacFixture(), {Rate, 1, tone});
  ASSERT_EQ(run.status, 0) << run.err;
  const Sound output = ReadSound(out_);
  ASSERT_EQ(output.rate, Rate);
  ASSERT_EQ(output.Frames(), frames);
  // Away from the ends, the tone is back in place (a shift of one sample would differ by 0.035).
  double worst = 0.0;
  for (std::size_t i = Rate / 10; i < frames - Rate / 10; ++i) {
    worst = std::max(worst, std::fabs(static_cast<double>(output.samples[i]) - tone[i]));
  }
  EXPECT_LT(worst, 0.005);
}

TEST_F(ProcessCommand, AnIntegerFileStaysIntegerAndIsClippedNotWrapped) {
  const std::size_t frames = BoardRate;
  HacFixture loud = EveryBand("120", "0", "120", "20");  // +20 dB everywhere
  loud.Write(hac_);
  WriteSound(in_, {BoardRate, 1, Tone(1000.0, 0.5, BoardRate, frames)}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const ProgramRun run = RunVarnholt({"process", hac_.string(), in_.string(), out_.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  SF_INFO info{};
  SNDFILE* file = sf_open(out_.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const Sound output = ReadSound(out_);
  // A wrapped sample would flip sign at the peaks; clipped ones sit at full scale.
  const auto tone = Tone(1000.0, 0.5, BoardRate, frames);
  for (std::size_t i = frames / 2; i < frames; ++i) {
    if (std::fabs(tone[i]) > 0.2) {
      ASSERT_GT(output.samples[i] * tone[i], 0.0f) << "sample " << i;
    }
  }
}

TEST_F(ProcessCommand, BadInputIsOneLineNamingTheFileWithStatus1AndNoOutput) {
  HacFixture().Write(hac_);
  const auto garbage = folder_ / "garbage.wav";
  {
    std::ofstream out(garbage);
    out << "this is not a sound file\n";
  }
  const auto threeChannels = folder_ / "three.wav";
  WriteSound(threeChannels, {BoardRate, 3, std::vector<float>(3 * 1000, 0.1f)});
  const auto goodInput = folder_ / "good.wav";
  WriteSound(goodInput, {BoardRate, 1, std::vector<float>(1000, 0.1f)});
  const std::string missingFolderOutput = (folder_ / "no-such-folder" / "out.wav").string();
  const auto pipe = folder_ / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);

  struct Case {
    std::vector<std::string> arguments;
    std::string named;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {{"process", (folder_ / "missing.HAC").string(), goodInput.string(), out_.string()},
       (folder_ / "missing.HAC").string(), "No such file"},
      {{"process", hac_.string(), (folder_ / "missing.wav").string(), out_.string()},
       (folder_ / "missing.wav").string(), ""},
      {{"process", hac_.string(), garbage.string(), out_.string()}, garbage.string(), ""},
      {{"process", hac_.string(), threeChannels.string(), out_.string()}, threeChannels.string(), "3 channels"},
      {{"process", hac_.string(), goodInput.string(), missingFolderOutput}, missingFolderOutput,
       "No such file or directory"},
      {{"process", hac_.string(), goodInput.string(), folder_.path().string()}, folder_.path().string(), ""},
      // Neither waits on a pipe; neither replaces one.
      {{"process", hac_.string(), pipe.string(), out_.string()}, pipe.string(), "Not a regular file"},
      {{"process", hac_.string(), goodInput.string(), pipe.string()}, pipe.string(), "Not a regular file"},
      {{"process", hac_.string(), goodInput.string(), "/dev/null"}, "/dev/null", "Not a regular file"},
  };
  const std::vector<std::string> before = folder_.Entries();
  for (const Case& c : cases) {
    const ProgramRun run = RunVarnholt(c.arguments);
    EXPECT_EQ(run.status, 1) << c.named;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, c.named)) << run.err;
    EXPECT_TRUE(Contains(run.err, c.reason)) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(folder_.Entries(), before) << c.named;
  }
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// A WAV file's PEAK chunk holds the second it was written: two runs in
// different seconds differ there and nowhere else.
std::string WithoutPeakTime(std::string wav) {
  const std::size_t peak = wav.find("PEAK");
  if (peak != std::string::npos && peak + 16 <= wav.size()) wav.replace(peak + 12, 4, 4, '\0');
  return wav;
}

TEST_F(ProcessCommand, ADashWritesTheWavToStandardOutputAndOtherExtensionsAreRefused) {
  constexpr int Rate = 44100;
  const Sound input{Rate, 2, Interleave({Noise(1, 0.3, Rate / 2), Noise(2, 0.1, Rate / 2)})};
  ASSERT_EQ(Process(HacFixture(), input).status, 0);
  std::ifstream file(out_, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)), {});
  std::filesystem::remove(out_);

  const ProgramRun piped = RunVarnholt({"process", hac_.string(), in_.string(), "-"});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(WithoutPeakTime(piped.out), WithoutPeakTime(written));

  const std::vector<std::string> before = folder_.Entries();
  for (const std::string name : {"out.mp3", "out.wav.flac"}) {
    const ProgramRun refused = RunVarnholt({"process", hac_.string(), in_.string(), (folder_ / name).string()});
    EXPECT_EQ(refused.status, 2) << name;
    EXPECT_TRUE(Contains(refused.err, "must end in .wav")) << refused.err;
  }
  EXPECT_EQ(folder_.Entries(), before);
}

TEST_F(ProcessCommand, AFailedRunKeepsTheOldOutputFile) {
  HacFixture().Write(hac_);
  {
    std::ofstream old(out_);
    old << "old";
  }
  const ProgramRun run = RunVarnholt({"process", hac_.string(), (folder_ / "missing.wav").string(), out_.string()});
  EXPECT_EQ(run.status, 1);
  std::ifstream kept(out_);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "old");
}

TEST_F(ProcessCommand, SamplesThatAreNotFiniteAreTakenAsSilenceAndCounted) {
  const std::size_t frames = 2 * BoardRate;
  std::vector<float> tone = Tone(1000.0, 0.1, BoardRate, frames);
  tone[1000] = std::numeric_limits<float>::quiet_NaN();
  tone[1001] = std::numeric_limits<float>::infinity();
  tone[frames / 2] = -std::numeric_limits<float>::infinity();
  const ProgramRun run = Process(EveryBand("120", "0", "100", "20"), {BoardRate, 1, tone});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "varnholt: " + in_.string() + ": 3 samples were not finite numbers and were taken as silence\n");
  const Sound output = ReadSound(out_);
  ASSERT_EQ(output.Frames(), frames);
  EXPECT_TRUE(std::all_of(output.samples.begin(), output.samples.end(), [](float s) { return std::isfinite(s); }));
  // The tone goes on at its level after the bad samples (-20 dBFS, +20 dB below the knee).
  EXPECT_NEAR(LevelDbFs(output.samples, frames / 2 + BoardRate / 4, frames), 0.0, 0.5);
}

TEST_F(ProcessCommand, OnAFullDiskTheOldOutputStaysAndNothingIsLeft) {
  const SmallFileSystem disk(256 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  HacFixture().Write(hac_);
  WriteSound(in_, {BoardRate, 2, Interleave({Noise(1, 0.3, 4 * BoardRate), Noise(2, 0.3, 4 * BoardRate)})});
  const auto out = disk / "out.wav";
  std::ofstream(out) << "old";

  const ProgramRun run = RunVarnholt({"process", hac_.string(), in_.string(), out.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(out.string() + ": "), std::string::npos) << run.err;
  std::ifstream kept(out);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk / ""), {}), 1);
}

// Starts varnholt without waiting for it; its output goes nowhere.
pid_t StartVarnholt(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), VarnholtPath());
  std::vector<char*> argv;
  for (std::string& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

TEST_F(ProcessCommand, ASignalDuringTheRunRemovesTheHiddenFileAndKeepsTheOldOutput) {
  constexpr int Rate = 44100;
  HacFixture().Write(hac_);
  WriteSound(in_, {Rate, 2, Interleave({Noise(1, 0.3, 30 * Rate), Noise(2, 0.3, 30 * Rate)})});
  struct Case {
    int signal;
    int status;
  };
  for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
    std::ofstream(out_) << "old";
    const std::vector<std::string> before = folder_.Entries();
    const pid_t child = StartVarnholt({"process", hac_.string(), in_.string(), out_.string()});
    ASSERT_GT(child, 0);
    // Waits for the hidden file to appear, then interrupts the run.
    for (int wait = 0; wait < 5000 && folder_.Entries() == before; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool started = folder_.Entries() != before;
    kill(child, c.signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "no hidden file appeared";
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << c.signal;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(folder_.Entries(), before) << "signal " << c.signal;
    std::ifstream kept(out_);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "old");
  }
}

// Long-term band levels in dB SPL of a 24 kHz channel whose full-scale sine
// is `fullScaleDbSpl`, by the board's band level rule: what the board itself
// reads of it (an unprogrammed engine passes it at 0 dB).
std::array<double, BandCount> BandLevelsDbSpl(const std::vector<float>& channel, double fullScaleDbSpl) {
  board::CompressorEngine engine;
  const float scale = static_cast<float>(board::SineAmplitude(fullScaleDbSpl));
  std::array<double, BandCount> power{};
  std::array<float, BlockSize> in{}, out{};
  std::size_t blocks = 0;
  for (std::size_t at = 0; at + BlockSize <= channel.size(); at += BlockSize, ++blocks) {
    for (int i = 0; i < BlockSize; ++i) in[i] = channel[at + i] * scale;
    engine.ProcessBlock(in.data(), in.data(), out.data(), out.data());
    const auto reply = engine.Reply(CmdReadInputMagnitudes);
    for (int bin = 0; bin < BinCount; ++bin) {
      const double magnitude = std::bit_cast<float>(reply[InputMagnitudesReplyWord(MagnitudeStage::Input, Ear::Left, bin)]);
      power[board::BandOfBin(bin)] += magnitude * magnitude;
    }
  }
  std::array<double, BandCount> levels{};
  for (int band = 0; band < BandCount; ++band) levels[band] = board::BandLevelDbSpl(power[band] / blocks);
  return levels;
}

TEST_F(ProcessCommand, LoudNoiseComesOutNoLouderThanMaxOutputInAnyBand) {
  // Noise of 105 dB SPL, 30 dB of gain, Max Output 100 everywhere: 123 dB
  // SPL a band without the limit.
  constexpr double FullScaleDbSpl = 120.0;
  std::vector<float> noise = Noise(11, 1.0, 5 * BoardRate);
  const double scale = std::pow(10.0, (105.0 - FullScaleDbSpl - LevelDbFs(noise, 0, noise.size())) / 20.0);
  for (float& sample : noise) sample = static_cast<float>(sample * scale);
  const HacFixture fitting = EveryBand("100", "30", "130", "30");
  const std::string fullScale = std::to_string(FullScaleDbSpl);
  for (const bool limited : {true, false}) {
    std::vector<std::string> options{"--full-scale", fullScale};
    if (!limited) options.push_back("--no-limit");
    const ProgramRun run = Process(fitting, {BoardRate, 1, noise}, options);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<float> out = ReadSound(out_).Channel(0);
    // Past the first half second, where the gains start from 0 dB.
    const auto levels = BandLevelsDbSpl({out.begin() + BoardRate / 2, out.end()}, FullScaleDbSpl);
    for (int band = 0; band < BandCount; ++band) {
      if (limited) {
        EXPECT_LE(levels[band], 100.0) << "band " << band + 1;
        EXPECT_GE(levels[band], 95.0) << "band " << band + 1;
      } else {
        EXPECT_GT(levels[band], 120.0) << "band " << band + 1;
      }
    }
  }
}

}  // namespace
}  // namespace varnholt::cli::test
