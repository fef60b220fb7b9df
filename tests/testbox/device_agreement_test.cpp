// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt testbox on a real board server (private socket): through its
// sound files (board) and through its JACK ports on a JACK server of the
// test's own (jack), the same figures as on the engine; and the one line
// each device's failures get.
#include <stdlib.h>

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "board/engine/level_scale.h"
#include "protocol/dsp_protocol.h"
#include "tests/audio/jack_server.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/cli/wav_fixture.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::testbox::test {

using cli::test::ProgramRun;
using cli::test::RunVarnholt;
using nlohmann::json;

namespace {

constexpr int JackRate = 48000, JackPeriod = 1024;
constexpr double BlockMs = 1000.0 * varnholt::BlockSize / varnholt::SampleRate;
constexpr double JackPeriodMs = 1000.0 * JackPeriod / JackRate;
// The board's ports carry its level scale: a sample RMS of 1.0 is 100 dB SPL.
const double BoardFullScaleDbSpl = 100.0 - 20.0 * std::log10(std::sqrt(2.0));
const std::vector<std::string> BoardPorts = {"--jack-output", "varnholt-board:in_left,varnholt-board:in_right",
                                             "--jack-input", "varnholt-board:out_left,varnholt-board:out_right"};

class DeviceAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("VARNHOLT_BOARD_SOCKET", (folder_ / "board.sock").c_str(), 1);
    // Compressing: 30 dB below a knee at 100 dB SPL, attack 4, release 10 blocks.
    cli::test::EveryBand("0", "100", "30").Times("4", "10").Write(hac_);
  }
  void TearDown() override {
    RunVarnholt({"board", "stop"});
    ::unsetenv("VARNHOLT_BOARD_SOCKET");
  }

  json Sheet(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "testbox");
    arguments.insert(arguments.end(), {"--format", "json"});
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.status == 0 ? json::parse(run.out) : json();
  }

  static ProgramRun Fails(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "testbox");
    return RunVarnholt(arguments);
  }

  static void ExpectOneLine(const ProgramRun& run, const std::string& says) {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }

  static void ExpectAgreement(const json& device, const json& engine, double timeToleranceMs) {
    for (const char* ear : {"left", "right"}) {
      SCOPED_TRACE(ear);
      for (const char* figure : {"hfa_ospl90_db", "hfa_fog_db", "reference_test_gain_db"}) {
        EXPECT_NEAR(device[ear][figure].get<double>(), engine[ear][figure].get<double>(), 0.5) << figure;
      }
      for (const char* time : {"attack_ms", "release_ms"}) {
        EXPECT_NEAR(device[ear][time].get<double>(), engine[ear][time].get<double>(), timeToleranceMs) << time;
      }
    }
  }

  test_support::TemporaryFolder folder_;
  const std::string hac_ = (folder_ / "fitting.HAC").string();
};

TEST_F(DeviceAgreement, BoardAndJackMeasureWhatTheEngineDoes) {
  audio_test::JackServer jack(JackRate, JackPeriod);  // its name reaches the board server through the environment
  const json engine = Sheet({hac_});
  ASSERT_FALSE(engine.is_null());

  ASSERT_EQ(RunVarnholt({"board", "start", "--idle-exit", "60"}).status, 0);
  const json board = Sheet({hac_, "--device", "board"});  // programs the board first
  ASSERT_FALSE(board.is_null());
  EXPECT_EQ(board["device"], "board");
  ExpectAgreement(board, engine, BlockMs);
  const ProgramRun status = RunVarnholt({"board", "status", "--json"});
  EXPECT_EQ(json::parse(status.out)["input"], "program");  // its sound is back as it was
  EXPECT_EQ(json::parse(status.out)["programmed"], true);

  ASSERT_EQ(RunVarnholt({"board", "sound", "--input", "jack", "--output", "jack"}).status, 0);
  std::vector<std::string> arguments = {hac_, "--device", "jack", "--full-scale", std::to_string(BoardFullScaleDbSpl)};
  arguments.insert(arguments.end(), BoardPorts.begin(), BoardPorts.end());
  const json overJack = Sheet(arguments);
  ASSERT_FALSE(overJack.is_null());
  ExpectAgreement(overJack, engine, JackPeriodMs + BlockMs);
}

TEST_F(DeviceAgreement, CalibrateTakesTheReferenceToneAsItsLevel) {
  // The board at 0 dB plays a 1 kHz tone of the calibrator's level out of its JACK port.
  audio_test::JackServer jack(JackRate, JackPeriod);
  const auto tone = cli::test::Tone(1000.0, board::SineAmplitude(94.0), varnholt::SampleRate, varnholt::SampleRate);
  cli::test::WriteSound(folder_ / "calibrator.wav", {varnholt::SampleRate, 1, tone});
  ASSERT_EQ(RunVarnholt({"board", "start", "--idle-exit", "60", "--input", (folder_ / "calibrator.wav").string(),
                         "--output", "jack"}).status, 0);
  ASSERT_EQ(RunVarnholt({"unity"}).status, 0);
  const ProgramRun run = Fails({"--device", "jack", "--ear", "left", "--calibrate", "--jack-output", "system:playback_1",
                                "--jack-input", "varnholt-board:out_left", "--format", "csv"});
  const std::string said = "calibrated: a full-scale sine is ";
  const auto at = run.err.find(said);
  ASSERT_NE(at, std::string::npos) << run.err;
  EXPECT_NEAR(std::stod(run.err.substr(at + said.size())), BoardFullScaleDbSpl, 0.1);
}

TEST_F(DeviceAgreement, EachFailureIsOneLineAndNothingPrinted) {
  ExpectOneLine(Fails({hac_, "--device", "board"}), "no board is running");
  std::vector<std::string> jackArguments = {"--device", "jack", "--full-scale", "100"};
  jackArguments.insert(jackArguments.end(), BoardPorts.begin(), BoardPorts.end());
  ExpectOneLine(Fails(jackArguments), "no JACK server is running");

  audio_test::JackServer jack(JackRate, JackPeriod);
  ExpectOneLine(Fails(jackArguments), "no JACK port is named varnholt-board:in_left");
  ExpectOneLine(Fails({"--device", "jack", "--full-scale", "100", "--jack-output", "system:capture_1,system:capture_2",
                       "--jack-input", "system:capture_1,system:capture_2"}),
                "system:capture_1 takes no sound");
  // The dummy driver's capture ports are silent.
  const std::vector<std::string> silent = {"--device", "jack", "--ear", "left", "--jack-output", "system:playback_1",
                                           "--jack-input", "system:capture_1"};
  std::vector<std::string> measured = silent;
  measured.insert(measured.end(), {"--full-scale", "100"});
  ExpectOneLine(Fails(measured), "no sound came back");
  // Another client holds the test box's name (a second test box running).
  jack_status_t status{};
  jack_client_t* other =
      jack_client_open("varnholt-testbox", static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
  ASSERT_NE(other, nullptr);
  ExpectOneLine(Fails(measured), "the JACK client name varnholt-testbox is in use by another client");
  jack_client_close(other);
  std::vector<std::string> calibrated = silent;
  calibrated.push_back("--calibrate");
  const ProgramRun calibration = Fails(calibrated);
  EXPECT_EQ(calibration.status, 1);
  EXPECT_EQ(calibration.out, "");
  EXPECT_NE(calibration.err.find("no 1000 Hz reference came in on system:capture_1"), std::string::npos) << calibration.err;
}

}  // namespace

}  // namespace varnholt::testbox::test
