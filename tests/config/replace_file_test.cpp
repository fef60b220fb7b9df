#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "config/io_error_text.h"
#include "config/replace_file.h"
#include "dsp/operation_error.h"
#include "tests/support/temporary_folder.h"

namespace varnholt {
namespace {

using test_support::TemporaryFolder;
using test_support::FileBytes;
using test_support::WriteBytes;

namespace fs = std::filesystem;

const std::string NewContents(4000, 'n');

std::string ErrorOf(const fs::path& target, const FileCalls& calls = {}) {
  try {
    ReplaceFileContents(target, NewContents, calls);
  } catch (const OperationError& error) {
    return error.what();
  }
  return "no error";
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// Failing system calls: each does the real work it can and then reports the error.
int FailWith(int error) {
  errno = error;
  return -1;
}
ssize_t WriteSomeThenDiskFull(int fd, const void* data, size_t size) {
  return size > 512 ? ::write(fd, data, 512) : FailWith(ENOSPC);
}
ssize_t WriteOverQuota(int, const void*, size_t) { return FailWith(EDQUOT); }
int FsyncIoError(int) { return FailWith(EIO); }
int CloseDiskFull(int fd) { return ::close(fd) == 0 ? FailWith(ENOSPC) : -1; }
int RenameAccessDenied(const char*, const char*) { return FailWith(EACCES); }
int RenameCrossDevice(const char*, const char*) { return FailWith(EXDEV); }

TEST(ReplaceFileContents, AFailureAnywhereKeepsTheOldFileAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    FileCalls calls;
    std::string message;
  };
  std::vector<Case> cases{
      {"write fails part-way", {}, "Disk full"},
      {"write over quota", {}, "Disk full"},
      {"sync fails", {}, std::strerror(EIO)},
      {"close fails", {}, "Disk full"},
      {"rename refused", {}, "File access denied"},
      {"rename across devices", {}, std::strerror(EXDEV)},
  };
  cases[0].calls.write = WriteSomeThenDiskFull;
  cases[1].calls.write = WriteOverQuota;
  cases[2].calls.fsync = FsyncIoError;
  cases[3].calls.close = CloseDiskFull;
  cases[4].calls.rename = RenameAccessDenied;
  cases[5].calls.rename = RenameCrossDevice;

  for (const Case& c : cases) {
    for (bool oldFileExists : {true, false}) {
      TemporaryFolder folder;
      const fs::path target = folder / "TEMP.HAC";
      if (oldFileExists) WriteBytes(target, "old contents\r\n");

      EXPECT_EQ(ErrorOf(target, c.calls), c.message) << c.name;
      if (oldFileExists) {
        EXPECT_EQ(FileBytes(target), "old contents\r\n") << c.name;
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"TEMP.HAC"}) << c.name;
      } else {
        EXPECT_TRUE(folder.Entries().empty()) << c.name;
      }
    }
  }
}

TEST(ReplaceFileContents, RefusesTargetsThatCannotBeFiles) {
  TemporaryFolder folder;
  WriteBytes(folder / "plain", "keep");
  fs::create_directory(folder / "sub");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);

  EXPECT_EQ(ErrorOf(folder / "sub"), std::strerror(EISDIR));
  EXPECT_EQ(ErrorOf(folder / "pipe"), "Not a regular file");
  EXPECT_EQ(ErrorOf(folder / "plain" / "TEMP.HAC"), std::strerror(ENOTDIR));
  EXPECT_EQ(ErrorOf(folder / "missing" / "TEMP.HAC"), std::strerror(ENOENT));
  EXPECT_EQ(ErrorOf(""), std::strerror(ENOENT));
  EXPECT_EQ(FileBytes(folder / "plain"), "keep");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"pipe", "plain", "sub"}));
  EXPECT_TRUE(fs::is_fifo(folder / "pipe"));
  EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

TEST(ReplaceFileContents, NewFileGetsTheUsualModeAndReplacedFileKeepsItsOwn) {
  TemporaryFolder folder;
  const mode_t previousMask = ::umask(027);
  ReplaceFileContents(folder / "new.HAC", NewContents);
  ::umask(previousMask);
  EXPECT_EQ(ModeOf(folder / "new.HAC"), 0640u);
  EXPECT_EQ(FileBytes(folder / "new.HAC"), NewContents);

  WriteBytes(folder / "old.HAC", "old");
  fs::permissions(folder / "old.HAC", fs::perms(0604));
  ReplaceFileContents(folder / "old.HAC", "replaced");
  EXPECT_EQ(ModeOf(folder / "old.HAC"), 0604u);
  EXPECT_EQ(FileBytes(folder / "old.HAC"), "replaced");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"new.HAC", "old.HAC"}));
}

TEST(ReplaceFileContents, WritesThroughASymbolicLink) {
  TemporaryFolder folder;
  WriteBytes(folder / "real.HAC", "old");
  fs::create_symlink("real.HAC", folder / "link.HAC");

  ReplaceFileContents(folder / "link.HAC", "new");
  EXPECT_TRUE(fs::is_symlink(folder / "link.HAC"));
  EXPECT_EQ(FileBytes(folder / "real.HAC"), "new");
}

TEST(IoErrorText, NamesAccessAndSpaceFailuresAndOtherwiseUsesTheSystemText) {
  for (int error : {EACCES, EPERM, EROFS}) EXPECT_EQ(IoErrorText(error), "File access denied");
  for (int error : {ENOSPC, EDQUOT}) EXPECT_EQ(IoErrorText(error), "Disk full");
  EXPECT_EQ(IoErrorText(EIO), std::strerror(EIO));
}

}  // namespace
}  // namespace varnholt
