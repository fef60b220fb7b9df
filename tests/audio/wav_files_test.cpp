// SPDX-License-Identifier: GPL-3.0-or-later
// The looped file input (rates, channels, formats, bad files) and the
// recorder (exact samples, put in place only when done, size limit, full disk).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "board/audio/wav_input.h"
#include "board/audio/wav_recorder.h"
#include "board/engine/level_scale.h"
#include "protocol/dsp_protocol.h"
#include "tests/audio/jack_probe.h"
#include "tests/cli/wav_fixture.h"
#include "tests/support/small_file_system.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::board::audio {
namespace {

using cli::test::Interleave;
using cli::test::ReadSound;
using cli::test::Sound;
using cli::test::Tone;
using cli::test::WriteSound;
using test_support::TemporaryFolder;

std::string Failure(const std::filesystem::path& path) {
  try {
    WavInput input(path);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "(none)";
}

TEST(WavInput, ConvertsAnyRateAndChannelCountToTheBoardsEarsInALoop) {
  struct Case {
    int rate, channels, format;
    double leftDb, rightDb;
  };
  const std::vector<Case> cases = {
      {48000, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 70.0, 50.0},
      {24000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 60.0, 60.0},
      {44100, 4, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 65.0, 55.0},
  };
  TemporaryFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
    const std::size_t frames = static_cast<std::size_t>(c.rate);  // one second
    std::vector<std::vector<float>> channels;
    for (int ch = 0; ch < c.channels; ++ch) {
      const double db = ch == 0 ? c.leftDb : ch == 1 ? c.rightDb : 90.0;  // further channels are not heard
      channels.push_back(Tone(1000.0, SineAmplitude(db), c.rate, frames));
    }
    WriteSound(folder / "in.wav", {c.rate, c.channels, Interleave(channels)}, c.format);

    WavInput input(folder / "in.wav");
    ASSERT_EQ(input.Frames(), static_cast<std::size_t>(SampleRate));
    std::vector<float> left, right;
    std::array<float, BlockSize> blockLeft{}, blockRight{};
    for (std::size_t n = 0; n < 2 * input.Frames() / BlockSize; ++n) {
      input.Fill(blockLeft.data(), blockRight.data(), BlockSize);
      left.insert(left.end(), blockLeft.begin(), blockLeft.end());
      right.insert(right.end(), blockRight.begin(), blockRight.end());
    }
    EXPECT_NEAR(audio_test::LevelDbSpl(left, 1000, 20000), c.leftDb, 0.2);
    EXPECT_NEAR(audio_test::LevelDbSpl(right, 1000, 20000), c.rightDb, 0.2);
    // The second pass repeats the first.
    EXPECT_EQ(left[1234], left[input.Frames() + 1234]);
  }
}

TEST(WavInput, RefusesWhatIsNotASoundFileWithoutWaiting) {
  TemporaryFolder folder;
  ASSERT_EQ(mkfifo((folder / "fifo.wav").c_str(), 0600), 0);
  folder.Write("text.wav", "not a sound file\n");
  WriteSound(folder / "empty.wav", {24000, 1, {}});

  EXPECT_EQ(Failure(folder / "fifo.wav"), "Not a regular file");
  EXPECT_EQ(Failure("/dev/zero"), "Not a regular file");
  EXPECT_EQ(Failure(folder / "missing.wav"), "No such file or directory");
  EXPECT_NE(Failure(folder / "text.wav"), "(none)");
  EXPECT_EQ(Failure(folder / "empty.wav"), "holds no sound");
}

// Blocks of a ramp, so every sample is different.
void PushRamp(WavRecorder& recorder, int blocks) {
  std::array<float, BlockSize> left{}, right{};
  for (int b = 0; b < blocks; ++b) {
    for (int n = 0; n < BlockSize; ++n) {
      left[static_cast<std::size_t>(n)] = static_cast<float>(b * BlockSize + n) / 1.0e6f;
      right[static_cast<std::size_t>(n)] = -left[static_cast<std::size_t>(n)];
    }
    recorder.Push(left.data(), right.data());
  }
}

bool WaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(WavRecorder, WritesEverySampleAsFloatAndPutsTheFileInPlaceOnlyWhenDone) {
  TemporaryFolder folder;
  const auto target = folder / "out.wav";
  WavRecorder recorder(target);
  PushRamp(recorder, 100);
  ASSERT_TRUE(WaitUntil([&] { return recorder.Report().bytes == 100u * BlockSize * 8; }));
  EXPECT_FALSE(std::filesystem::exists(target));
  recorder.Finish();

  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.wav"});
  const Sound sound = ReadSound(target);
  ASSERT_EQ(sound.rate, SampleRate);
  ASSERT_EQ(sound.channels, 2);
  ASSERT_EQ(sound.Frames(), 100u * BlockSize);
  for (std::size_t f = 0; f < sound.Frames(); ++f) {
    ASSERT_EQ(sound.samples[2 * f], static_cast<float>(f) / 1.0e6f) << f;
    ASSERT_EQ(sound.samples[2 * f + 1], -static_cast<float>(f) / 1.0e6f) << f;
  }
  const WavRecorder::Status status = recorder.Report();
  EXPECT_TRUE(status.finished);
  EXPECT_FALSE(status.limitReached);
  EXPECT_EQ(status.error, "");
}

TEST(WavRecorder, StopsAtItsSizeLimitAndPutsTheFileInPlaceThen) {
  TemporaryFolder folder;
  const auto target = folder / "out.wav";
  WavRecorder recorder(target, 10 * BlockSize * 8);
  PushRamp(recorder, 50);
  ASSERT_TRUE(WaitUntil([&] { return recorder.Report().finished; }));
  const WavRecorder::Status status = recorder.Report();
  EXPECT_TRUE(status.limitReached);
  EXPECT_EQ(status.bytes, 10u * BlockSize * 8);
  EXPECT_EQ(ReadSound(target).Frames(), 10u * BlockSize);
}

TEST(WavRecorder, AFullDiskEndsTheRecordingAndLeavesTheTargetAsItWas) {
  test_support::SmallFileSystem disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  const auto target = disk / "out.wav";
  test_support::WriteBytes(target, "old");
  WavRecorder recorder(target);
  PushRamp(recorder, SampleRate / BlockSize);  // a second: 192 000 bytes
  ASSERT_TRUE(WaitUntil([&] { return recorder.Report().finished; }));
  EXPECT_EQ(recorder.Report().error, "Disk full");
  recorder.Finish();
  EXPECT_EQ(test_support::FileBytes(target), "old");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(target.parent_path())) ++files;
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace varnholt::board::audio
