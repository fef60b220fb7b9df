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
#include "tests/support/loaded_library.h"

namespace {

using namespace varnholt;

LibraryFunctions f{};
std::string path;

void Exchange() {
  std::int32_t words[ReplyWords(CmdReadInputMagnitudes)];
  f.dspFuncTx(CmdReadInputMagnitudes, 0);
  f.getIntArray(words, f.dspFuncRx(CmdReadInputMagnitudes) / WordBytes);
}

void AtExit() {
  Exchange();
  f.initialize(reinterpret_cast<const unsigned char*>(path.c_str()));
  Exchange();
  f.close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::atexit(AtExit);  // registered before the library's own state exists
  void* library = dlopen(argv[1], RTLD_NOW);
  if (library == nullptr) return 3;
  f = test_support::LoadedLibrary(library);
  path = std::string(1, static_cast<char>(std::strlen(argv[2]))) + argv[2];
  if (f.initialize(reinterpret_cast<const unsigned char*>(path.c_str())) != 0) return 4;
  std::thread([] {
    while (true) Exchange();
  }).detach();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return 0;
}
