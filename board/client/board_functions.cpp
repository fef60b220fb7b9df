// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/client/board_functions.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "text/ansi_code_page.h"

namespace varnholt::board::client {

namespace {

std::mutex lock;
BoardConnection* bound = nullptr;

template <typename Exchange>
std::int32_t OnBound(std::int32_t failure, Exchange exchange) {
  try {
    std::lock_guard guard(lock);
    if (bound == nullptr) return failure;
    return exchange(*bound).value_or(failure);
  } catch (...) {
    return failure;
  }
}

std::int32_t Initialize(const unsigned char* path) {
  if (path == nullptr) return -1;
  const std::string absolute = ProgramPathFromLengthPrefixed(path);
  return OnBound(-1, [&](BoardConnection& c) { return c.Initialize(absolute); });
}
std::int32_t Close() {
  return OnBound(-1, [](BoardConnection& c) { return c.Close(); });
}
const char* Version() { return BoardVersionText; }
std::int32_t Transmit(std::int32_t code, std::int32_t bytes) {
  return OnBound(-1, [&](BoardConnection& c) { return c.Transmit(code, bytes); });
}
std::int32_t ReplySize(std::int32_t code) {
  return OnBound(0, [&](BoardConnection& c) { return c.ReplySize(code); });
}
std::int32_t Put(const std::int32_t* words, std::int32_t count) {
  return OnBound(-1, [&](BoardConnection& c) { return c.Put(words, count); });
}
std::int32_t Get(std::int32_t* buffer, std::int32_t count) {
  const std::int32_t result = OnBound(-1, [&](BoardConnection& c) { return c.Get(buffer, count); });
  if (result != 0 && buffer != nullptr && count > 0) std::fill(buffer, buffer + count, 0);
  return result;
}

}  // namespace

DspFunctions BindBoardFunctions(BoardConnection& connection) {
  std::lock_guard guard(lock);
  bound = &connection;
  return {Initialize, Close, Version, Transmit, ReplySize, Put, Get};
}

void UnbindBoardFunctions() {
  std::lock_guard guard(lock);
  bound = nullptr;
}

std::string ProgramPathFromLengthPrefixed(const unsigned char* lengthPrefixedPath) {
  const std::string ansi(reinterpret_cast<const char*>(lengthPrefixedPath) + 1, lengthPrefixedPath[0]);
  std::filesystem::path path(AnsiToUtf8(ansi));
  std::error_code ignored;
  if (!path.empty()) path = std::filesystem::absolute(path, ignored);
  return path.string();
}

}  // namespace varnholt::board::client
