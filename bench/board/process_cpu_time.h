// SPDX-License-Identifier: GPL-3.0-or-later
// CPU time another process has used, for the benchmarks that measure the
// board server's share of a core.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace varnholt::bench {

// User plus system time of `pid` so far, in seconds (from /proc/PID/stat).
inline double ProcessCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

}  // namespace varnholt::bench
