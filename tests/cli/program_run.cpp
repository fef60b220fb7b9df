// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "tests/support/temporary_folder.h"

extern char** environ;

namespace varnholt::cli::test {

using test_support::TemporaryFolder;

namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramRun Run(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& unset, const std::string& stdoutTarget) {
  const TemporaryFolder capture;
  const std::string outPath = stdoutTarget.empty() ? (capture / "stdout").string() : stdoutTarget;
  const std::string errPath = (capture / "stderr").string();

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    const bool dropped = std::any_of(unset.begin(), unset.end(), [&](const std::string& name) {
      return entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=';
    });
    if (!dropped) environment.push_back(*variable);
  }
  environment.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                   stdoutTarget.empty() ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + words[0]);

  int waitStatus = 0;
  waitpid(child, &waitStatus, 0);
  ProgramRun run;
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  if (stdoutTarget.empty()) run.out = FileText(outPath);
  run.err = FileText(errPath);
  return run;
}

}  // namespace

std::string VarnholtPath() { return VARNHOLT_PROGRAM; }

ProgramRun RunVarnholt(const std::vector<std::string>& arguments, const std::vector<std::string>& unset) {
  return RunProgram(VarnholtPath(), arguments, unset);
}

ProgramRun RunVarnholtWithOutputTo(const std::vector<std::string>& arguments, const std::string& target) {
  return Run(VarnholtPath(), arguments, {}, target);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& unset) {
  return Run(program, arguments, unset, {});
}

}  // namespace varnholt::cli::test
