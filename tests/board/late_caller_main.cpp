// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the DSP library, keeps a thread calling it and calls it again from
// an atexit handler, then returns from main while the thread still runs.
// Usage: late_caller <library> <program file>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "protocol/dsp_protocol.h"

namespace {

using namespace varnholt;

std::int32_t (*initialize)(const unsigned char*);
std::int32_t (*tx)(std::int32_t, std::int32_t);
std::int32_t (*rx)(std::int32_t);
std::int32_t (*get)(std::int32_t*, std::int32_t);
std::int32_t (*closeBoard)();
std::string path;

void Exchange() {
  std::int32_t words[ReplyWords(CmdReadInputMagnitudes)];
  tx(CmdReadInputMagnitudes, 0);
  get(words, rx(CmdReadInputMagnitudes) / WordBytes);
}

void AtExit() {
  Exchange();
  initialize(reinterpret_cast<const unsigned char*>(path.c_str()));
  Exchange();
  closeBoard();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::atexit(AtExit);  // registered before the library's own state exists
  void* library = dlopen(argv[1], RTLD_NOW);
  if (library == nullptr) return 3;
  initialize = reinterpret_cast<decltype(initialize)>(dlsym(library, "VH_Initialize"));
  tx = reinterpret_cast<decltype(tx)>(dlsym(library, "VH_DSPFuncTx"));
  rx = reinterpret_cast<decltype(rx)>(dlsym(library, "VH_DSPFuncRx"));
  get = reinterpret_cast<decltype(get)>(dlsym(library, "VH_GetIntArray"));
  closeBoard = reinterpret_cast<decltype(closeBoard)>(dlsym(library, "VH_Close"));
  path = std::string(1, static_cast<char>(std::strlen(argv[2]))) + argv[2];
  if (initialize(reinterpret_cast<const unsigned char*>(path.c_str())) != 0) return 4;
  std::thread([] {
    while (true) Exchange();
  }).detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return 0;
}
