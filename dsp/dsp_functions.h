// The seven functions of the DSP interface library as a table of pointers,
// so tests can put a recording double in place of the linked library.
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

// The functions of the library the program is linked with.
DspFunctions LinkedDspFunctions();

}  // namespace varnholt
