// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built varnholt program and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

namespace varnholt::cli::test {

struct ProgramRun {
  int status = -1;  // exit status; -1 when the program did not exit normally (a crash)
  std::string out;
  std::string err;
};

// The built varnholt program.
std::string VarnholtPath();

// Runs `program` with `arguments` (the program name is added), in this
// process's environment without the variables named in `unset`.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& unset = {});

// RunProgram of the built varnholt.
ProgramRun RunVarnholt(const std::vector<std::string>& arguments, const std::vector<std::string>& unset = {});

// The built varnholt with its standard output opened on `target` (a device
// such as /dev/full); `out` stays empty.
ProgramRun RunVarnholtWithOutputTo(const std::vector<std::string>& arguments, const std::string& target);

}  // namespace varnholt::cli::test
