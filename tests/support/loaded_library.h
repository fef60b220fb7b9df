// SPDX-License-Identifier: GPL-3.0-or-later
// The seven functions of a DSP library opened with dlopen, for the tests and
// benchmarks that load a copy of the library themselves.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <type_traits>

#include "dsp/library_port.h"

namespace varnholt::test_support {

// Throws std::runtime_error naming the first function the library lacks.
inline LibraryFunctions LoadedLibrary(void* library) {
  LibraryFunctions f{};
  const auto bind = [library](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
    if (function == nullptr) throw std::runtime_error(std::string(name) + " is not exported");
  };
  bind(f.initialize, "VH_Initialize");
  bind(f.close, "VH_Close");
  bind(f.dllVersion, "VH_DLLVer");
  bind(f.dspFuncTx, "VH_DSPFuncTx");
  bind(f.dspFuncRx, "VH_DSPFuncRx");
  bind(f.putIntArray, "VH_PutIntArray");
  bind(f.getIntArray, "VH_GetIntArray");
  return f;
}

}  // namespace varnholt::test_support
