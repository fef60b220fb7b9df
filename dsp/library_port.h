// SPDX-License-Identifier: GPL-3.0-or-later
// A DSP library as a port: the seven C functions of a library, the one the
// program is linked with (linked_library.h) or a copy a test loaded itself.
#pragma once

#include <cstdint>

#include "dsp/dsp_port.h"

namespace varnholt {

// The seven functions a DSP library exports (board/include/varnholt_dsp.h).
struct LibraryFunctions {
  std::int32_t (*initialize)(const unsigned char* lengthPrefixedPath);
  std::int32_t (*close)();
  const char* (*dllVersion)();
  std::int32_t (*dspFuncTx)(std::int32_t code, std::int32_t payloadBytes);
  std::int32_t (*dspFuncRx)(std::int32_t code);
  std::int32_t (*putIntArray)(const std::int32_t* words, std::int32_t count);
  std::int32_t (*getIntArray)(std::int32_t* buffer, std::int32_t count);
};

// The library keeps its connection to the board itself and reaches it again
// on its own: the port is lost while the library's last call reached no
// board, and a board it found started afresh is kept for TakeRestart. The
// port's results are then 0 done, -1 failed, as every port's.
class LibraryPort final : public DspPort {
 public:
  explicit LibraryPort(LibraryFunctions functions) : functions_(functions) {}

  std::int32_t Initialize(const unsigned char* lengthPrefixedPath) override;
  std::int32_t Close() override;
  const char* Version() override;
  std::int32_t Transmit(std::int32_t code, std::int32_t payloadBytes) override;
  std::int32_t ReplyBytes(std::int32_t code) override;
  std::int32_t Put(const std::int32_t* words, std::int32_t count) override;
  std::int32_t Get(std::int32_t* buffer, std::int32_t count) override;
  bool Lost() const override { return lost_; }
  bool TakeRestart() override;

 private:
  // The port's result for one of the library's.
  std::int32_t Heard(std::int32_t result);

  LibraryFunctions functions_;
  bool lost_ = false;
  bool restarted_ = false;
};

}  // namespace varnholt
