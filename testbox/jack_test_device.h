// SPDX-License-Identifier: GPL-3.0-or-later
// Any device on a JACK server as the device under test: the test signal goes
// out of the client's ports into the named ports, and what the named input
// ports give back is recorded, period by period, for as long as it lasts.
#pragma once

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "testbox/device.h"
#include "testbox/measurement_points.h"

namespace varnholt::testbox {

struct JackPorts {
  // Per ear (left, right): where its signal goes and where its answer comes
  // from; empty for an ear not measured.
  std::array<std::string, 2> playTo, recordFrom;
};

inline constexpr const char* JackClientName = "varnholt-testbox";

// Whether `port` names one of the test box's own ports, which can be
// neither the device's input nor its output.
bool IsTestBoxPort(const std::string& port);
// The reference --calibrate records: an acoustic calibrator's 1 kHz tone.
inline constexpr double CalibratorDbSpl = 94.0;
inline constexpr double CalibratorHz = 1000.0;

// The full-scale levels the device takes: the loudest test tone fits under
// full scale, and the quietest stays above a 24-bit converter's smallest step
// (144 dB under full scale).
inline constexpr double LowestFullScaleDbSpl = std::max({IoHighestDbSpl, Ospl90InputDbSpl, StepHighDbSpl});
inline constexpr double HighestFullScaleDbSpl = std::min({IoLowestDbSpl, FullOnInputDbSpl, StepLowDbSpl}) + 144.0;

class JackTestDevice final : public Device {
 public:
  // Opens the client (never starting a JACK server) and checks the ports.
  // Throws std::runtime_error with the reason (no server, no such port, a
  // port that goes the wrong way).
  JackTestDevice(const JackPorts& ports, double fullScaleDbSpl);
  ~JackTestDevice() override;
  JackTestDevice(const JackTestDevice&) = delete;
  JackTestDevice& operator=(const JackTestDevice&) = delete;

  int SampleRate() const override { return rate_; }
  double FullScaleDbSpl() const override { return fullScaleDbSpl_; }
  // Takes as long as the signal (real time); throws std::runtime_error when
  // the JACK server stops running the client.
  EarSignals Play(const EarSignals& signals, const ProgressReport& progress) override;
  // Records the first ear's input port for a while and takes the 1 kHz tone
  // in it as CalibratorDbSpl: that sets the full-scale level. Throws
  // std::runtime_error when no such tone comes in.
  void Calibrate();

  // One period of playing and recording (JACK's process callback).
  static int OnProcess(jack_nframes_t frames, void* self);

 private:
  jack_port_t* Register(const char* name, unsigned long direction);
  // Returns once a callback that may have seen the last run is over.
  void WaitForCallbacks() const;

  JackPorts ports_;
  double fullScaleDbSpl_;
  jack_client_t* client_ = nullptr;
  int rate_ = 0;
  std::array<jack_port_t*, 2> out_{}, in_{};
  // Shared with the callback: set before `running_`, read only after it ends.
  const EarSignals* played_ = nullptr;
  EarSignals recorded_;
  std::atomic<bool> running_{false};
  std::atomic<std::size_t> position_{0};
  std::atomic<std::uint64_t> callbacks_{0};
};

}  // namespace varnholt::testbox
