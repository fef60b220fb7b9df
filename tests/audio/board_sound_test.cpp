// SPDX-License-Identifier: GPL-3.0-or-later
// The board's sound switched on a running board: a tone file in and a
// recording out, JACK in and out, each at the level the fitting prescribes;
// what cannot be used leaves the old sound running; a JACK server that goes
// away hands the board back to its own clock; nothing resets the board.
#include "board/audio/board_sound.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "board/engine/level_scale.h"
#include "fitting/loaded_fitting.h"
#include "tests/audio/jack_probe.h"
#include "tests/audio/jack_server.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/wav_fixture.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::board::audio {
namespace {

using audio_test::JackProbe;
using audio_test::JackServer;
using cli::test::EveryBand;
using test_support::TemporaryFolder;

// L-Gain 20 dB below a knee at 100 dB SPL: a 60 dB SPL tone comes out at 80.
constexpr double InputDbSpl = 60.0, PrescribedDbSpl = 80.0;

class BoardSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(board_.Load(VARNHOLT_DEFAULT_PROGRAM_FILE));
    EveryBand("0", "100", "20").Write(folder_ / "fitting.HAC");
    const auto block = fitting::LoadFitting(folder_ / "fitting.HAC", std::nullopt).block;
    board_.WithBoard([&](Board& board) { board.Program(block); });
  }

  bool Programmed() {
    return board_.WithBoard([](Board& board) { return board.Programmed(); });
  }

  static void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

  TemporaryFolder folder_;
  server::LockedBoard board_;
};

TEST_F(BoardSoundTest, AToneFileIsRecordedAtThePrescribedLevelWithoutResettingTheBoard) {
  using cli::test::Interleave;
  const auto tone = cli::test::Tone(1000.0, SineAmplitude(InputDbSpl), 44100, 44100);
  cli::test::WriteSound(folder_ / "tone.wav", {44100, 2, Interleave({tone, tone})});
  BoardSound sound;
  sound.Start(board_);
  sound.Apply(ParseSoundSettings("tone.wav", "out.wav", false, folder_.path()));
  wire::SoundState status = sound.State();
  EXPECT_EQ(status.audio, "file");
  EXPECT_EQ(status.rate, 24000u);
  Wait(1.5);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "out.wav"));

  sound.Apply(SoundSettings{});  // back to the program's stimuli: the recording is put in place
  status = sound.State();
  EXPECT_EQ(status.audio, "none");
  EXPECT_EQ(status.recordingState, "done");
  EXPECT_EQ(status.recordingError, "");
  EXPECT_TRUE(Programmed());

  const cli::test::Sound recorded = cli::test::ReadSound(folder_ / "out.wav");
  ASSERT_EQ(recorded.rate, 24000);
  ASSERT_EQ(recorded.channels, 2);
  ASSERT_GT(recorded.Frames(), 24000u);
  for (int ear = 0; ear < 2; ++ear) {
    const auto channel = recorded.Channel(ear);
    EXPECT_NEAR(audio_test::LevelDbSpl(channel, channel.size() - 12000, channel.size()), PrescribedDbSpl, 1.0)
        << "ear " << ear;
  }
}

TEST_F(BoardSoundTest, JackInAndOutAtThePrescribedLevelAndSwitchedWhileRunning) {
  JackServer server;
  BoardSound sound;
  sound.Start(board_);
  sound.Apply(ParseSoundSettings("jack", "jack", false, folder_.path()));
  wire::SoundState status = sound.State();
  EXPECT_EQ(status.audio, "jack");
  EXPECT_EQ(status.rate, 48000u);
  EXPECT_EQ(status.period, 128u);
  EXPECT_NEAR(status.latency.periodMs, 128.0 / 48, 1e-3);

  const double amplitude = SineAmplitude(InputDbSpl);
  JackProbe probe(48000 * 3);
  probe.Start([amplitude](std::int64_t n) { return float(amplitude * std::sin(2 * std::numbers::pi * 1000.0 * n / 48000)); },
              "varnholt-board:in_left", "varnholt-board:out_left");
  ASSERT_TRUE(probe.WaitFor(48000 * 2, 10.0));
  const auto received = probe.Received();
  EXPECT_NEAR(audio_test::SteadyLevelDbSpl(received, received.size() - 24000, received.size(), 48000),
              PrescribedDbSpl, 1.0);

  // The recording starts on the same JACK client; the probe keeps sending.
  sound.Apply(ParseSoundSettings("jack", "out.wav", false, folder_.path()));
  Wait(1.0);
  sound.Apply(SoundSettings{});
  EXPECT_TRUE(Programmed());
  const auto file = cli::test::ReadSound(folder_ / "out.wav");
  const auto recorded = file.Channel(0);
  ASSERT_GT(recorded.size(), 12000u);
  EXPECT_NEAR(audio_test::SteadyLevelDbSpl(recorded, recorded.size() - 6000, recorded.size(), file.rate),
              PrescribedDbSpl, 1.0);
  probe.Stop();

  // Without its JACK server the board runs its program's stimuli again.
  sound.Apply(ParseSoundSettings("jack", "jack", false, folder_.path()));
  server.Stop();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!sound.State().jackLost && std::chrono::steady_clock::now() < end) Wait(0.05);
  status = sound.State();
  EXPECT_TRUE(status.jackLost);
  EXPECT_EQ(status.audio, "none");
  const auto before = board_.Blocks();
  Wait(0.2);
  EXPECT_GT(board_.Blocks(), before);
}

TEST_F(BoardSoundTest, NoSampleOnJackPassesTheCeiling) {
  // A full-scale square wave (100 dB SPL) through the fitting's 20 dB: 120
  // dB SPL, against a ceiling of 90. The conversions on either side of the
  // board overshoot an edge; what reaches the port is held all the same.
  constexpr double CeilingDbSpl = 90.0;
  OutputLimits limits;
  limits.ceilingDbSpl = {CeilingDbSpl, CeilingDbSpl};
  board_.SetLimits(limits);
  JackServer server;
  BoardSound sound;
  sound.Start(board_);
  sound.Apply(ParseSoundSettings("jack", "jack", false, folder_.path()));
  JackProbe probe(48000 * 3);
  probe.Start([](std::int64_t n) { return (n / 48) % 2 == 0 ? 1.0f : -1.0f; }, "varnholt-board:in_left",
              "varnholt-board:out_left");
  ASSERT_TRUE(probe.WaitFor(48000 * 2, 10.0));
  const auto received = probe.Received();
  float peak = 0.0f;
  for (const float sample : received) peak = std::max(peak, std::abs(sample));
  EXPECT_LE(peak, static_cast<float>(SineAmplitude(CeilingDbSpl)));
  // Held under its peaks (the edges' overshoot sets the scale), not silenced.
  EXPECT_GT(audio_test::SteadyLevelDbSpl(received, received.size() - 24000, received.size(), 48000),
            CeilingDbSpl - 12.0);
}

TEST_F(BoardSoundTest, WhatCannotBeUsedLeavesTheOldSoundRunning) {
  BoardSound sound;
  sound.Start(board_);
  const auto blocks = [&] { return board_.Blocks(); };
  setenv("JACK_DEFAULT_SERVER", "varnholt-test-no-such-server", 1);
  audio_test::QuietJack();
  struct Case {
    const char* input;
    const char* output;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"missing.wav", "none", (folder_ / "missing.wav").string() + ": No such file or directory"},
      {"program", "no-folder/out.wav", (folder_ / "no-folder/out.wav").string() + ": "},
      {"jack", "none", "no JACK server is running"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + std::string(" ") + c.output);
    try {
      sound.Apply(ParseSoundSettings(c.input, c.output, false, folder_.path()));
      ADD_FAILURE() << "applied";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()).substr(0, c.error.size()), c.error);
    }
    EXPECT_EQ(sound.State().audio, "none");
    const auto before = blocks();
    Wait(0.1);
    EXPECT_GT(blocks(), before);
  }
  EXPECT_TRUE(Programmed());
}

}  // namespace
}  // namespace varnholt::board::audio
