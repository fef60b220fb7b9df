// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/library_port.h"

#include <utility>

#include "board/include/varnholt_dsp.h"

namespace varnholt {

std::int32_t LibraryPort::Heard(std::int32_t result) {
  lost_ = result == VH_NO_BOARD;
  if (result == VH_DONE_ON_NEW_BOARD) {
    restarted_ = true;
    return VH_DONE;
  }
  return lost_ ? VH_FAILED : result;
}

bool LibraryPort::TakeRestart() { return std::exchange(restarted_, false); }

std::int32_t LibraryPort::Initialize(const unsigned char* lengthPrefixedPath) {
  return Heard(functions_.initialize(lengthPrefixedPath));
}
std::int32_t LibraryPort::Close() { return Heard(functions_.close()); }
const char* LibraryPort::Version() { return functions_.dllVersion(); }
std::int32_t LibraryPort::Transmit(std::int32_t code, std::int32_t payloadBytes) {
  return Heard(functions_.dspFuncTx(code, payloadBytes));
}
std::int32_t LibraryPort::ReplyBytes(std::int32_t code) { return functions_.dspFuncRx(code); }
std::int32_t LibraryPort::Put(const std::int32_t* words, std::int32_t count) {
  return Heard(functions_.putIntArray(words, count));
}
std::int32_t LibraryPort::Get(std::int32_t* buffer, std::int32_t count) {
  return Heard(functions_.getIntArray(buffer, count));
}

}  // namespace varnholt
