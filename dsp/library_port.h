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

// The library keeps its connection to the board itself (and reconnects on
// its own), so its port is never lost: its failures are the board's.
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
  bool Lost() const override { return false; }

 private:
  LibraryFunctions functions_;
};

}  // namespace varnholt
