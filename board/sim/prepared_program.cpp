// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/prepared_program.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "board/sim/program_file.h"

namespace varnholt::board {

namespace {

// Prepares a program by stamping its file, parsing it, stamping the sound files it names and then
// making both stimuli. A stamp combines the path with the device, inode, size and two times that
// stat reports. Unchanged later takes new stamps of the same paths and compares them with the
// stored ones. Any failure on the way gives null instead of a half-filled program.
std::optional<FileStamp> Stamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{path, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool Same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool Same(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && Same(a.modified, b.modified) &&
         Same(a.changed, b.changed);
}

}  // namespace

std::shared_ptr<const PreparedProgram> PrepareProgram(const std::filesystem::path& programFile,
                                                      std::string* problem) {
  const auto refused = [&](std::string why) -> std::shared_ptr<const PreparedProgram> {
    if (problem != nullptr) *problem = std::move(why);
    return nullptr;
  };
  auto prepared = std::make_shared<PreparedProgram>();
  const auto stampOfProgram = Stamp(programFile);
  if (!stampOfProgram) return refused(std::strerror(errno));
  // Stamped before reading, so a file that changes while it is being read differs from its stamp
  // later and is prepared again. This entry must stay first, since the program cache takes the
  // program's path from the front.
  prepared->files.push_back(*stampOfProgram);
  const auto program = ReadProgramFile(programFile, problem);
  // The reader has already filled in the reason, so it is not overwritten here.
  if (!program) return nullptr;
  const auto folder = programFile.parent_path();
  for (const StimulusSpec* spec : {&program->left, &program->right}) {
    if (spec->kind != StimulusSpec::Kind::Wav) continue;
    const auto stamp = Stamp(folder / std::filesystem::path(spec->wavPath));
    if (!stamp) return refused(spec->wavPath + ": " + std::strerror(errno));
    prepared->files.push_back(*stamp);
  }
  prepared->left = MakeStimulus(program->left, folder, Ear::Left, problem);
  if (!prepared->left) return nullptr;
  prepared->right = MakeStimulus(program->right, folder, Ear::Right, problem);
  if (!prepared->left || !prepared->right) return nullptr;
  return prepared;
}

bool Unchanged(const PreparedProgram& program) {
  // A file that can no longer be stamped counts as changed.
  return std::all_of(program.files.begin(), program.files.end(), [](const FileStamp& was) {
    const auto now = Stamp(was.path);
    return now && Same(*now, was);
  });
}

}  // namespace varnholt::board
