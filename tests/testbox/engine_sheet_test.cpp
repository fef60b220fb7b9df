// SPDX-License-Identifier: GPL-3.0-or-later
// varnholt testbox on the engine: the figures it measures from the sound
// against the board's documented gain rule and smoothing, worked out here
// from the fitting's dB values, or against the engine's gain at the
// standard's frequencies measured here with tones; and the lines bad input gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "board/engine/compressor_engine.h"
#include "fitting/loaded_fitting.h"
#include "tables/ear_table.h"
#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::testbox::test {

using cli::test::HacFixture;
using cli::test::ProgramRun;
using cli::test::RunVarnholt;
using cli::test::Side;
using nlohmann::json;

namespace {

constexpr double BlockMs = 1000.0 * varnholt::BlockSize / varnholt::SampleRate;
constexpr double BinHz = static_cast<double>(varnholt::SampleRate) / varnholt::BlockSize;
constexpr int BinsPerBand = BinCount / BandCount;

// The documented static rule in dB: the low gain while it keeps the output
// at or below the knee, else the larger of the high gain's output and the knee.
double RuleOutputDb(double input, double lowGain, double highGain, double knee) {
  if (input + lowGain <= knee) return input + lowGain;
  return std::max(input + highGain, knee);
}

// The band (0-based) whose middle two bins hold `frequency`, so that its
// tone stays in that band; -1 for a tone near a band's edge.
int BandWellInside(double frequency) {
  const double bin = frequency / BinHz;  // band b holds bins 4b+1..4b+4
  const int band = static_cast<int>(std::floor((bin - 1.0) / BinsPerBand));
  const double inBand = bin - (BinsPerBand * band + 1);
  return inBand >= 1.0 && inBand <= 2.0 ? band : -1;
}

// Blocks until a one-pole gain from `from` toward `to` (dB) comes within
// `window` dB of it, per the board's smoothing of `tau` blocks.
int SmoothingBlocks(double fromDb, double toDb, int tau, double window) {
  double gain = std::pow(10.0, fromDb / 20.0);
  const double target = std::pow(10.0, toDb / 20.0);
  int blocks = 0;
  while (std::fabs(20.0 * std::log10(gain / target)) > window) {
    gain += (target - gain) * (1.0 - std::exp(-1.0 / tau));
    ++blocks;
  }
  return blocks;
}

// The engine's steady gain in the left ear at `frequency` for a fitting whose
// gains do not depend on the level, measured with a tone of its own.
double EngineGainDb(const ParamBlock& program, double frequency) {
  board::CompressorEngine engine;
  engine.Program(program);
  const std::size_t length = 2 * varnholt::SampleRate;  // the second of these seconds is measured
  std::vector<float> in(length), silence(length), out(length), unheard(length);
  for (std::size_t n = 0; n < length; ++n) {
    in[n] = static_cast<float>(0.01 * std::sin(2.0 * std::numbers::pi * frequency * n / varnholt::SampleRate));
  }
  engine.Process(in.data(), silence.data(), out.data(), unheard.data(), static_cast<int>(length));
  const auto rms = [&](const std::vector<float>& samples) {
    double squares = 0.0;
    for (std::size_t n = length / 2; n < length; ++n) squares += double(samples[n]) * samples[n];
    return std::sqrt(squares / (length / 2));
  };
  return 20.0 * std::log10(rms(out) / rms(in));
}

class EngineSheet : public ::testing::Test {
 protected:
  json Measure(const HacFixture& fitting, std::vector<std::string> options = {}) {
    fitting.Write(hac_);
    std::vector<std::string> arguments{"testbox", hac_.string(), "--format", "json"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return json::parse(run.out);
  }

  ProgramRun Fails(const std::vector<std::string>& arguments) { return RunVarnholt(arguments); }

  test_support::TemporaryFolder folder_;
  const std::filesystem::path hac_ = folder_ / "fitting.HAC";
};

TEST_F(EngineSheet, FlatLinearFittingGivesItsGainEverywhereWithoutDistortion) {
  const json sheet = Measure(cli::test::EveryBand("20", "130", "20"));
  EXPECT_EQ(sheet["device"], "engine");
  for (const char* ear : {"left", "right"}) {
    SCOPED_TRACE(ear);
    const json& e = sheet[ear];
    EXPECT_NEAR(e["hfa_fog_db"].get<double>(), 20.0, 0.5);
    EXPECT_NEAR(e["reference_test_gain_db"].get<double>(), 20.0, 0.5);
    EXPECT_NEAR(e["hfa_ospl90_db"].get<double>(), 110.0, 1.0);
    for (const json& p : e["response_60"]) {
      if (p["frequency_hz"].get<double>() < 250.0) continue;
      EXPECT_NEAR(p["gain_db"].get<double>(), 20.0, 1.0) << p["frequency_hz"];
    }
    for (const auto& [frequency, thd] : e["thd_percent"].items()) EXPECT_LT(thd.get<double>(), 1.0) << frequency;
    EXPECT_TRUE(e["ein_db_spl"].is_null());  // the engine adds no noise: below the floor
  }
}

// ANSI S3.22's high-frequency average is taken at 1000, 1600 and 2500 Hz. On
// a fitting whose gain climbs steeply from 1 kHz, the gain changes by several
// decibels within a few hundred hertz of 1600, so the figures tell whether
// they were taken there.
TEST_F(EngineSheet, HighFrequencyAveragesOfASlopingFittingAreTakenAtTheStandardFrequencies) {
  HacFixture fitting;
  fitting.SetAllBands(Side::Both, MaxOutputRow, "130").SetAllBands(Side::Both, KneeRow, "130");
  for (int band = 1; band <= BandCount; ++band) {
    const std::string gain = std::to_string(std::clamp(15 * (band - 2) + 5, 5, 35));  // 5, 5, 20, 35, 35, ... dB
    fitting.Set(Side::Both, band, HighGainRow, gain).Set(Side::Both, band, LowGainRow, gain);
  }
  const json sheet = Measure(fitting, {"--ear", "left"});
  const ParamBlock program = fitting::LoadFitting(hac_, std::nullopt).block;
  double average = 0.0;
  for (const double frequency : {1000.0, 1600.0, 2500.0}) average += EngineGainDb(program, frequency) / 3.0;
  // Level-independent gains: full-on (50 dB SPL in) and at 60 dB SPL alike.
  EXPECT_NEAR(sheet["left"]["hfa_fog_db"].get<double>(), average, 0.2);
  EXPECT_NEAR(sheet["left"]["reference_test_gain_db"].get<double>(), average, 0.2);
}

TEST_F(EngineSheet, Ospl90InEachBandFollowsTheGainRule) {
  HacFixture fitting;
  fitting.SetAllBands(Side::Both, MaxOutputRow, "120").SetAllBands(Side::Both, HighGainRow, "0");
  std::array<double, BandCount> low{}, knee{};
  for (int b = 0; b < BandCount; ++b) {
    low[b] = 10 + 5 * (b % 4);        // 10..25 dB
    knee[b] = 95 + 5 * (b % 5);       // 95..115 dB SPL
    fitting.Set(Side::Both, b + 1, LowGainRow, std::to_string(static_cast<int>(low[b])))
        .Set(Side::Both, b + 1, KneeRow, std::to_string(static_cast<int>(knee[b])));
  }
  const json sheet = Measure(fitting, {"--ear", "left"});
  EXPECT_TRUE(sheet["right"].is_null());
  int checked = 0;
  for (const json& p : sheet["left"]["ospl90"]) {
    const int band = BandWellInside(p["frequency_hz"].get<double>());
    if (band < 0) continue;
    EXPECT_NEAR(p["db_spl"].get<double>(), RuleOutputDb(90.0, low[band], 0.0, knee[band]), 1.0) << p["frequency_hz"];
    ++checked;
  }
  EXPECT_GE(checked, 12);
}

TEST_F(EngineSheet, InputOutputCurveAt2000HzFollowsTheGainRule) {
  const json sheet = Measure(cli::test::EveryBand("10", "90", "30"), {"--ear", "right"});
  const json& curve = sheet["right"]["io"]["2000"];
  ASSERT_EQ(curve.size(), 9u);
  for (const json& p : curve) {
    const double input = p["input_db_spl"].get<double>();
    EXPECT_NEAR(p["output_db_spl"].get<double>(), RuleOutputDb(input, 30.0, 10.0, 90.0), 1.0) << input;
  }
}

TEST_F(EngineSheet, AttackAndReleaseFollowTheProgrammedSmoothing) {
  struct Times {
    int attack, release;
  };
  for (const Times times : {Times{4, 10}, Times{10, 30}}) {
    const json sheet = Measure(cli::test::EveryBand("0", "100", "30").Times(std::to_string(times.attack),
                                                                            std::to_string(times.release)),
                               {"--ear", "left"});
    // 55 dB SPL in: 30 dB gain (85 out); 90 in: the knee holds it at 100, 10 dB gain.
    const double gain55 = RuleOutputDb(55.0, 30.0, 0.0, 100.0) - 55.0, gain90 = RuleOutputDb(90.0, 30.0, 0.0, 100.0) - 90.0;
    // The block that first hears the step up takes the first step of the
    // smoothing, which reaches the sound at that block's end: the n-th step
    // lands n blocks after the step. The first block after a step down
    // still hears the loud sound in its first frame, so the release starts
    // a block later.
    const double attack = BlockMs * SmoothingBlocks(gain55, gain90, times.attack, 3.0);
    const double release = BlockMs * (SmoothingBlocks(gain90, gain55, times.release, 4.0) + 1);
    EXPECT_NEAR(sheet["left"]["attack_ms"].get<double>(), attack, BlockMs) << times.attack;
    EXPECT_NEAR(sheet["left"]["release_ms"].get<double>(), release, BlockMs) << times.release;
  }
}

TEST_F(EngineSheet, BadInputGetsOneLineAndNothingWritten) {
  cli::test::EveryBand("-30", "130", "-30").Write(folder_ / "silent.HAC");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string says;
  };
  std::vector<Case> cases = {
      {{"testbox", (folder_ / "missing.HAC").string()}, 1, "missing.HAC"},
      {{"testbox", folder_.path().string()}, 1, ""},
      {{"testbox"}, 2, "the engine device needs FILE.HAC"},
      {{"testbox", (folder_ / "silent.HAC").string(), "--device", "coupler"}, 2, "--device"},
      {{"testbox", (folder_ / "silent.HAC").string(), "--ear", "middle"}, 2, "--ear"},
      {{"testbox", (folder_ / "silent.HAC").string()}, 1, "no sound came back"},
  };
  // A jack device's levels and options are checked before any JACK server is looked for.
  const std::vector<std::string> jack = {"testbox", "--device", "jack", "--ear", "left", "--jack-output", "system:playback_1",
                                         "--jack-input", "system:capture_1"};
  for (const char* fullScale : {"-1e308", "1e308", "nan", "-inf", "89", "195", "-120"}) {
    cases.push_back({jack, 2, "--full-scale"});
    cases.back().arguments.push_back("--full-scale=" + std::string(fullScale));
  }
  for (const char* own : {"varnholt-testbox:in_left", "system:playback_1,varnholt-testbox:out_right"}) {
    cases.push_back({{"testbox", "--device", "jack", "--jack-output", own, "--jack-input", "system:capture_1,system:capture_2",
                      "--full-scale=120"},
                     2, "is the test box's own port"});
  }
  cases.push_back({jack, 2, "--calibration is for the engine and board devices"});
  cases.back().arguments.insert(cases.back().arguments.end(), {"--full-scale=120", "--calibration=100"});
  for (const Case& c : cases) {
    const ProgramRun run = Fails(c.arguments);
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.status == 2 ? 2 : 1) << run.err;
  }
}

}  // namespace

}  // namespace varnholt::testbox::test
