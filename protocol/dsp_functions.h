// SPDX-License-Identifier: GPL-3.0-or-later
// The seven functions of the DSP interface library as a table of pointers.
// The program calls the DSP through one (the linked library's, or a recording
// double in tests); the board client fills one with functions that run the
// exchanges on a running board.
#pragma once

#include <cstdint>

namespace varnholt {

struct DspFunctions {
  std::int32_t (*initialize)(const unsigned char* lengthPrefixedPath);
  std::int32_t (*close)();
  const char* (*dllVersion)();
  std::int32_t (*dspFuncTx)(std::int32_t code, std::int32_t payloadBytes);
  std::int32_t (*dspFuncRx)(std::int32_t code);
  std::int32_t (*putIntArray)(const std::int32_t* words, std::int32_t count);
  std::int32_t (*getIntArray)(std::int32_t* buffer, std::int32_t count);
};

}  // namespace varnholt
