// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up check that the DSP interface library can be loaded.
#pragma once

#include <string>

namespace varnholt::ui {

// The library's file name as the loader looks it up (beside the program, by RPATH).
inline constexpr const char* DspLibraryFileName = "libvarnholtdll.so";

// Loads the library by its file name with immediate binding; true when a
// handle came back. The handle is kept for the whole run and never closed.
bool LibraryLoads(const std::string& fileName);

}  // namespace varnholt::ui
