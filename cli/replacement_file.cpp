#include "cli/replacement_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/command_failure.h"

namespace varnholt::cli {

namespace {

constexpr mode_t NewFileMode = 0666;

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target) : target_(std::move(target)) {
  std::string hiddenName = ".";
  hiddenName += target_.filename().string();
  hiddenName += ".XXXXXX";
  const std::string pattern = (target_.parent_path() / hiddenName).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) throw FileFailure(target_, std::strerror(errno));
  temporary_ = name.data();
  fchmod(descriptor, NewFileMode & ~CurrentUmask());
  close(descriptor);
}

ReplacementFile::~ReplacementFile() {
  if (!committed_) std::remove(temporary_.c_str());
}

void ReplacementFile::Commit() {
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) throw FileFailure(target_, std::strerror(errno));
  committed_ = true;
}

}  // namespace varnholt::cli
