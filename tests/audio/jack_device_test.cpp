// SPDX-License-Identifier: GPL-3.0-or-later
// The board's JACK client against a real JACK server (dummy driver, 48 kHz,
// 128 frames): a tone through a programmed engine, the ports and their
// connections, and servers that are missing, stopped or gone.
#include "board/audio/jack_device.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>

#include "board/engine/compressor_engine.h"
#include "board/engine/level_scale.h"
#include "fitting/loaded_fitting.h"
#include "tests/audio/jack_probe.h"
#include "tests/audio/jack_server.h"
#include "tests/cli/hac_fixture.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::board::audio {
namespace {

using audio_test::JackProbe;
using audio_test::JackServer;
using cli::test::EveryBand;
using cli::test::HacFixture;

// The board's engine, programmed from a fitting, as the block handler.
class FittedEngine final : public SampleHandler {
 public:
  explicit FittedEngine(const HacFixture& fitting) {
    test_support::TemporaryFolder folder;
    fitting.Write(folder / "fitting.HAC");
    engine_.Program(fitting::LoadFitting(folder / "fitting.HAC", std::nullopt).block);
  }
  void RunSamples(const float* captureLeft, const float* captureRight, float* playLeft, float* playRight,
                  int count) noexcept override {
    engine_.Process(captureLeft, captureRight, playLeft, playRight, count);
  }

 private:
  CompressorEngine engine_;
};

// Spends more of its thread's time on every call than a period lasts.
class Late final : public SampleHandler {
 public:
  explicit Late(std::chrono::nanoseconds spend) : spend_(spend.count()) {}
  void RunSamples(const float*, const float*, float* left, float* right, int count) noexcept override {
    const std::int64_t until = Now() + spend_;
    while (Now() < until) {
    }
    std::fill(left, left + count, 0.0f);
    std::fill(right, right + count, 0.0f);
  }

 private:
  static std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  }
  std::int64_t spend_;
};

// Plays silence, whatever comes in.
class Silent final : public SampleHandler {
 public:
  void RunSamples(const float*, const float*, float* left, float* right, int count) noexcept override {
    std::fill(left, left + count, 0.0f);
    std::fill(right, right + count, 0.0f);
  }
};

JackProbe::Signal Tone(double dbSpl, int rate) {
  const double amplitude = SineAmplitude(dbSpl);
  return [amplitude, rate](std::int64_t frame) {
    return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(frame) / rate));
  };
}

// Whether a machine keeps every period in time is the live sound
// benchmark's count; here the sound's level is checked, and that periods
// the board spends too long on are counted.
TEST(JackDevice, AToneThroughTheFittingComesOutAtItsLevel) {
  struct Case {
    const char* region;
    HacFixture fitting;
    double inputDbSpl, expectedDbSpl, seconds;
  };
  const std::vector<Case> cases = {
      {"below the knee: L-Gain, for ten seconds", EveryBand("0", "100", "20"), 60.0, 80.0, 10.0},
      {"above: H-Gain carries", EveryBand("5", "80", "30"), 90.0, 95.0, 2.0},
  };
  JackServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.region);
    FittedEngine engine(c.fitting);
    JackDevice device({});
    const int rate = device.Rate();
    const auto frames = static_cast<std::size_t>(c.seconds * rate);
    JackProbe probe(frames);
    device.Start(engine);
    probe.Start(Tone(c.inputDbSpl, rate), "varnholt-board:in_left", "varnholt-board:out_left");
    ASSERT_TRUE(probe.WaitFor(frames, c.seconds + 10.0));
    probe.Stop();
    device.Stop();
    EXPECT_NEAR(audio_test::SteadyLevelDbSpl(probe.Received(), frames - rate / 2, frames, rate), c.expectedDbSpl,
                1.0);
  }
}

TEST(JackDevice, PeriodsTheBoardSpendsTooLongOnAreCountedAsItsXruns) {
  JackServer server;
  JackDevice device({});
  const auto period = std::chrono::nanoseconds(1'000'000'000LL * device.Period() / device.Rate());
  Late late(2 * period);
  device.Start(late);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  device.Stop();
  EXPECT_GT(device.OwnXruns(), 0);
}

TEST(JackDevice, FollowsAChangeOfPeriodWhileRunning) {
  JackServer server;
  FittedEngine engine(EveryBand("0", "100", "20"));
  JackDevice device({});
  JackProbe probe(48000 * 3);
  device.Start(engine);
  probe.Start(Tone(60.0, 48000), "varnholt-board:in_left", "varnholt-board:out_left");
  ASSERT_TRUE(probe.WaitFor(48000 / 2, 10.0));
  ASSERT_EQ(jack_set_buffer_size(probe.Client(), 256), 0);
  ASSERT_TRUE(probe.WaitFor(48000 * 3, 15.0));
  probe.Stop();
  EXPECT_EQ(device.Period(), 256u);
  EXPECT_NEAR(device.Latency().periodMs, 256.0 / 48, 1e-3);
  const auto received = probe.Received();
  EXPECT_NEAR(audio_test::SteadyLevelDbSpl(received, received.size() - 24000, received.size(), 48000), 80.0, 1.0);
}

TEST(JackDevice, OffersItsFourPortsAndConnectsToTheSystemWhenAsked) {
  JackServer server;
  JackDevice device({});
  Silent silent;
  device.Start(silent);
  device.ConnectToSystem(true, true);
  device.ConnectToSystem(true, true);  // again: nothing changes
  JackProbe probe(1);
  const auto connected = [&](const char* from, const char* to) {
    jack_port_t* port = jack_port_by_name(probe.Client(), from);
    return port != nullptr && jack_port_connected_to(port, to) != 0;
  };
  EXPECT_TRUE(connected("system:capture_1", "varnholt-board:in_left"));
  EXPECT_TRUE(connected("system:capture_2", "varnholt-board:in_right"));
  EXPECT_TRUE(connected("varnholt-board:out_left", "system:playback_1"));
  EXPECT_TRUE(connected("varnholt-board:out_right", "system:playback_2"));
  EXPECT_EQ(device.Rate(), 48000);
  EXPECT_EQ(device.Period(), 128u);

  // A second board on the same server does not take over the name.
  EXPECT_THROW(JackDevice({}), std::runtime_error);
}

TEST(JackDevice, AMissingStoppedOrEndedServerIsReportedNeverWaitedOn) {
  audio_test::QuietJack();
  setenv("JACK_DEFAULT_SERVER", "varnholt-test-no-such-server", 1);
  try {
    JackDevice device({});
    ADD_FAILURE() << "opened a client without a server";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "no JACK server is running");
  }

  JackServer server;
  kill(server.Pid(), SIGSTOP);
  try {
    JackDevice device({});
    ADD_FAILURE() << "opened a client on a stopped server";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the JACK server does not answer");
  }
  kill(server.Pid(), SIGCONT);

  // Once the server runs again it serves us again (after it has dealt with
  // the client given up on).
  std::unique_ptr<JackDevice> again;
  for (int attempt = 0; attempt < 50 && again == nullptr; ++attempt) {
    try {
      again = std::make_unique<JackDevice>(JackSettings{});
    } catch (const std::runtime_error&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ASSERT_NE(again, nullptr);
  JackDevice& device = *again;
  Silent silent;
  device.Start(silent);
  server.Stop();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!device.Lost() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(device.Lost());
}

}  // namespace
}  // namespace varnholt::board::audio
