// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/library_port.h"

namespace varnholt {

std::int32_t LibraryPort::Initialize(const unsigned char* lengthPrefixedPath) {
  return functions_.initialize(lengthPrefixedPath);
}
std::int32_t LibraryPort::Close() { return functions_.close(); }
const char* LibraryPort::Version() { return functions_.dllVersion(); }
std::int32_t LibraryPort::Transmit(std::int32_t code, std::int32_t payloadBytes) {
  return functions_.dspFuncTx(code, payloadBytes);
}
std::int32_t LibraryPort::ReplyBytes(std::int32_t code) { return functions_.dspFuncRx(code); }
std::int32_t LibraryPort::Put(const std::int32_t* words, std::int32_t count) {
  return functions_.putIntArray(words, count);
}
std::int32_t LibraryPort::Get(std::int32_t* buffer, std::int32_t count) { return functions_.getIntArray(buffer, count); }

}  // namespace varnholt
