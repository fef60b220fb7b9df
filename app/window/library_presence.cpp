// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/library_presence.h"

#include <dlfcn.h>

namespace varnholt::ui {

bool LibraryLoads(const std::string& fileName) {
  // The handle stays open until the process ends, as the program's own
  // load-time binding of the same library does.
  return dlopen(fileName.c_str(), RTLD_NOW) != nullptr;
}

}  // namespace varnholt::ui
