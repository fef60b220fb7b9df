// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt board start --input/--output and board sound on a real board
// server (private socket) programmed with `varnholt program`: a tone file in
// and a recording out, and JACK in and out on a JACK server of the test's
// own, each at the level the fitting prescribes; the delay `varnholt board
// latency` measures against the one the status computes; a slow change
// holds no other client up.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <thread>

#include "board/engine/level_scale.h"
#include "protocol/dsp_protocol.h"
#include "tests/audio/jack_probe.h"
#include "tests/audio/jack_server.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/cli/wav_fixture.h"
#include "tests/support/temporary_folder.h"

extern char** environ;

namespace varnholt::cli::test {
namespace {

using board::SineAmplitude;

// L-Gain 20 dB below a knee at 100 dB SPL: a 60 dB SPL tone comes out at 80.
constexpr double InputDbSpl = 60.0, PrescribedDbSpl = 80.0;

class BoardSoundCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VARNHOLT_BOARD_SOCKET", (folder_ / "board.sock").c_str(), 1);
    EveryBand("0", "100", "20").Write(folder_ / "fitting.HAC");
  }
  void TearDown() override {
    RunVarnholt({"board", "stop"});
    ::unsetenv("VARNHOLT_BOARD_SOCKET");
  }

  void Run(const std::vector<std::string>& arguments) {
    const ProgramRun run = RunVarnholt(arguments);
    ASSERT_EQ(run.status, 0) << arguments[0] << " " << arguments[1] << ": " << run.err;
  }
  static nlohmann::json Status() {
    const ProgramRun run = RunVarnholt({"board", "status", "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    return nlohmann::json::parse(run.out);
  }
  static void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

  test_support::TemporaryFolder folder_;
};

TEST_F(BoardSoundCommand, AToneFileRecordedThroughTheProgrammedBoard) {
  const auto tone = Tone(1000.0, SineAmplitude(InputDbSpl), 32000, 32000);
  WriteSound(folder_ / "tone.wav", {32000, 1, tone}, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
  const std::string recording = (folder_ / "recording.wav").string();
  Run({"board", "start", "--idle-exit", "30", "--input", (folder_ / "tone.wav").string(), "--output", recording});
  Run({"program", (folder_ / "fitting.HAC").string()});
  Wait(1.5);
  nlohmann::json status = Status();
  EXPECT_EQ(status["audio"], "file");
  EXPECT_EQ(status["recording"]["state"], "recording");

  Run({"board", "sound", "--output", "none"});  // the input stays
  status = Status();
  EXPECT_EQ(status["input"], (folder_ / "tone.wav").string());
  EXPECT_EQ(status["recording"]["state"], "done");
  EXPECT_EQ(status["programmed"], true);
  const Sound recorded = ReadSound(recording);
  ASSERT_EQ(recorded.rate, 24000);
  ASSERT_GT(recorded.Frames(), 24000u);
  for (int ear = 0; ear < 2; ++ear) {
    const auto channel = recorded.Channel(ear);
    EXPECT_NEAR(audio_test::LevelDbSpl(channel, channel.size() - 6000, channel.size()), PrescribedDbSpl, 1.0);
  }

  const ProgramRun missing = RunVarnholt({"board", "sound", "--input", (folder_ / "missing.wav").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("missing.wav: No such file or directory"), std::string::npos) << missing.err;
  EXPECT_EQ(Status()["input"], (folder_ / "tone.wav").string());
}

TEST_F(BoardSoundCommand, JackInAndOutThroughTheProgrammedBoard) {
  audio_test::JackServer jack;  // its name reaches the board server through the environment
  Run({"board", "start", "--idle-exit", "30", "--input", "jack", "--output", "jack"});
  Run({"program", (folder_ / "fitting.HAC").string()});
  const double amplitude = SineAmplitude(InputDbSpl);
  audio_test::JackProbe probe(48000 * 2);
  probe.Start([amplitude](std::int64_t n) { return float(amplitude * std::sin(2 * std::numbers::pi * 1000.0 * n / 48000)); },
              "varnholt-board:in_left", "varnholt-board:out_left");
  ASSERT_TRUE(probe.WaitFor(48000 * 2, 10.0));
  probe.Stop();
  const auto received = probe.Received();
  EXPECT_NEAR(audio_test::SteadyLevelDbSpl(received, received.size() - 24000, received.size(), 48000),
              PrescribedDbSpl, 1.0);

  const nlohmann::json status = Status();
  EXPECT_EQ(status["audio"], "jack");
  EXPECT_EQ(status["rate"], 48000);
  EXPECT_EQ(status["period"], 128);
  EXPECT_TRUE(status["xruns"].is_number_unsigned()) << status;
  EXPECT_NEAR(status["latency"]["period_ms"].get<double>(), 128.0 / 48, 0.01);
  Run({"board", "stop"});
}

// The number after `label` in `text`.
double NumberAfter(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  EXPECT_NE(at, std::string::npos) << label << " in " << text;
  return at == std::string::npos ? 0.0 : std::stod(text.substr(at + label.size()));
}

TEST_F(BoardSoundCommand, ClicksComeBackAfterTheComputedDelayAtEveryPeriod) {
  for (const int period : {32, 64, 128}) {
    SCOPED_TRACE(std::to_string(period) + " frames");
    audio_test::JackServer jack(48000, period);
    Run({"board", "start", "--idle-exit", "30"});
    const ProgramRun notOnJack = RunVarnholt({"board", "latency"});
    EXPECT_EQ(notOnJack.status, 1);
    EXPECT_EQ(notOnJack.err,
              "varnholt: the board's sound is not on JACK (input program, output none): "
              "`varnholt board sound --input jack --output jack` puts it there\n");
    Run({"board", "sound", "--input", "jack", "--output", "jack"});
    Run({"program", (folder_ / "fitting.HAC").string()});
    const ProgramRun run = RunVarnholt({"board", "latency", "--count", "5"});
    ASSERT_EQ(run.status, 0) << run.err;
    // A fixed delay, as much as the status's parts add up to: the clicks
    // come back after the same number of frames, or whole JACK periods
    // later when a busy machine missed one; JACK's own loop is one period.
    const double periodMs = period / 48.0;
    const std::string line = run.out.substr(run.out.find("measured: "));
    const double measured = NumberAfter(line, "measured: "), least = NumberAfter(line, " ms ("),
                 most = NumberAfter(line, " to ");
    EXPECT_EQ(least, measured) << run.out;
    const double periodsLate = (most - least) / periodMs;
    EXPECT_NEAR(periodsLate, std::round(periodsLate), 0.03) << run.out;
    EXPECT_NEAR(measured, NumberAfter(run.out, "computed: "), 0.5) << run.out;
    EXPECT_NEAR(NumberAfter(run.out, "JACK's own loop: "), periodMs, 0.01) << run.out;
    const nlohmann::json status = Status();
    EXPECT_NEAR(status["latency_ms"].get<double>(), NumberAfter(run.out, "computed: "), 0.01);
    Run({"board", "stop"});
  }
}

// A board that lets no click through (here a ceiling far under a click)
// gives no delay to measure: one line, no figures.
TEST_F(BoardSoundCommand, LatencyOfABoardThatLetsNoClickThroughIsOneLine) {
  audio_test::JackServer jack;
  Run({"board", "start", "--idle-exit", "30"});
  Run({"board", "sound", "--input", "jack", "--output", "jack"});
  Run({"board", "limit", "--ceiling", "20"});
  const ProgramRun run = RunVarnholt({"board", "latency", "--count", "3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "varnholt: none of the 3 clicks came back\n");
  Run({"board", "stop"});
}

TEST_F(BoardSoundCommand, OtherClientsAreServedWhileTheSoundChanges) {
  audio_test::JackServer jack;
  Run({"board", "start", "--idle-exit", "30"});
  // A stopped JACK server makes opening the board's JACK client take its
  // whole deadline (2 s), longer than any other client's call may wait.
  ::kill(jack.Pid(), SIGSTOP);
  ProgramRun change;
  std::thread changing([&] { change = RunVarnholt({"board", "sound", "--input", "jack"}); });
  Wait(0.5);
  const ProgramRun status = RunVarnholt({"board", "status", "--json"});
  changing.join();
  ::kill(jack.Pid(), SIGCONT);
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(change.status, 1);
  EXPECT_EQ(change.err,
            "varnholt: changing the board's sound (1 s)\n"
            "varnholt: the board's sound is unchanged: the JACK server does not answer\n");
  EXPECT_EQ(Status()["audio"], "none");
}

TEST_F(BoardSoundCommand, ALongChangeIsWaitedForWithAProgressLine) {
  // A minute at 384 kHz: converting it to the board's rate takes seconds.
  WriteSound(folder_ / "long.wav", {384000, 1, Tone(1000.0, 0.1, 384000, 384000 * 60)}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  Run({"board", "start", "--idle-exit", "30"});
  const ProgramRun change = RunVarnholt({"board", "sound", "--input", (folder_ / "long.wav").string()});
  EXPECT_EQ(change.status, 0) << change.err;
  EXPECT_EQ(change.err, "varnholt: changing the board's sound (1 s)\n");
  EXPECT_EQ(Status()["input"], (folder_ / "long.wav").string());
}

// Ctrl-C ends the wait, not the change: varnholt says so, and the server
// switches to the file once it is converted.
TEST_F(BoardSoundCommand, AnInterruptedWaitSaysTheChangeGoesOn) {
  WriteSound(folder_ / "long.wav", {384000, 1, Tone(1000.0, 0.1, 384000, 384000 * 60)}, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  Run({"board", "start", "--idle-exit", "30"});
  const std::string err = (folder_ / "sound.err").string(), input = (folder_ / "long.wav").string();
  std::vector<std::string> args{VarnholtPath(), "board", "sound", "--input", input};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Interrupted once it has said it waits.
  for (int tries = 0; tries < 100 && test_support::FileBytes(err).empty(); ++tries) Wait(0.05);
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(test_support::FileBytes(err),
            "varnholt: changing the board's sound (1 s)\n"
            "varnholt: no longer waiting; the board goes on changing its sound and switches once it is done "
            "(`varnholt board status` shows it)\n");
  nlohmann::json now = Status();
  for (int tries = 0; tries < 60 && now["input"] != input; ++tries, now = Status()) Wait(0.25);
  EXPECT_EQ(now["input"], input);
}

}  // namespace
}  // namespace varnholt::cli::test
