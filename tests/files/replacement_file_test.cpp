// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "errors/operation_error.h"
#include "files/io_error_text.h"
#include "files/replacement_file.h"
#include "tests/support/small_file_system.h"
#include "tests/support/temporary_folder.h"

namespace varnholt {
namespace {

using test_support::SmallFileSystem;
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

TEST(ReplaceFileContents, RefusesTargetsThatAreNotRegularFilesAndLeavesThemAlone) {
  TemporaryFolder folder;
  WriteBytes(folder / "plain", "keep");
  fs::create_directory(folder / "sub");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (folder / "socket").string();
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/null", folder / "to-null");

  EXPECT_EQ(ErrorOf(folder / "sub"), std::strerror(EISDIR));
  EXPECT_EQ(ErrorOf(folder / "pipe"), "Not a regular file");
  EXPECT_EQ(ErrorOf(folder / "socket"), "Not a regular file");
  EXPECT_EQ(ErrorOf("/dev/null"), "Not a regular file");
  EXPECT_EQ(ErrorOf(folder / "to-null"), "Not a regular file");
  EXPECT_EQ(ErrorOf(folder / "plain" / "TEMP.HAC"), std::strerror(ENOTDIR));
  EXPECT_EQ(ErrorOf(folder / "missing" / "TEMP.HAC"), std::strerror(ENOENT));
  EXPECT_EQ(ErrorOf(""), std::strerror(ENOENT));
  ::close(listening);

  EXPECT_EQ(FileBytes(folder / "plain"), "keep");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"pipe", "plain", "socket", "sub", "to-null"}));
  EXPECT_TRUE(fs::is_fifo(folder / "pipe"));
  EXPECT_TRUE(fs::is_socket(folder / "socket"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink(folder / "to-null"));
  EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

TEST(ReplaceFileContents, AFileWithoutWriteBitsIsRefusedEvenForRoot) {
  TemporaryFolder folder;
  WriteBytes(folder / "read-only.HAC", "old");
  fs::permissions(folder / "read-only.HAC", fs::perms(0444));

  EXPECT_EQ(ErrorOf(folder / "read-only.HAC"), "File access denied");
  EXPECT_EQ(FileBytes(folder / "read-only.HAC"), "old");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"read-only.HAC"});
}

TEST(ReplaceFileContents, NewFileGetsTheUsualModeAndReplacedFileKeepsItsModeAndOwner) {
  TemporaryFolder folder;
  const mode_t previousMask = ::umask(027);
  ReplaceFileContents(folder / "new.HAC", NewContents);
  ::umask(previousMask);
  EXPECT_EQ(ModeOf(folder / "new.HAC"), 0640u);
  EXPECT_EQ(FileBytes(folder / "new.HAC"), NewContents);

  WriteBytes(folder / "old.HAC", "old");
  fs::permissions(folder / "old.HAC", fs::perms(0604));
  // Only root can hand a file to someone else; anybody else checks the mode alone.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((folder / "old.HAC").c_str(), 4321, 8765), 0);
  }
  ReplaceFileContents(folder / "old.HAC", "replaced");
  EXPECT_EQ(ModeOf(folder / "old.HAC"), 0604u);
  EXPECT_EQ(FileBytes(folder / "old.HAC"), "replaced");
  if (root) {
    struct stat status {};
    ASSERT_EQ(::stat((folder / "old.HAC").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 8765u);
  }
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"new.HAC", "old.HAC"}));
}

TEST(ReplaceFileContents, WritesThroughSymbolicLinksAndKeepsThem) {
  TemporaryFolder folder;
  fs::create_directory(folder / "real");
  WriteBytes(folder / "real" / "a.HAC", "old");
  fs::create_symlink("real/a.HAC", folder / "link.HAC");
  fs::create_symlink("link.HAC", folder / "link-to-link.HAC");
  fs::create_symlink("real/missing.HAC", folder / "dangling.HAC");

  ReplaceFileContents(folder / "link-to-link.HAC", "new");
  ReplaceFileContents(folder / "dangling.HAC", "created");

  EXPECT_TRUE(fs::is_symlink(folder / "link.HAC"));
  EXPECT_TRUE(fs::is_symlink(folder / "link-to-link.HAC"));
  EXPECT_TRUE(fs::is_symlink(folder / "dangling.HAC"));
  EXPECT_EQ(FileBytes(folder / "real" / "a.HAC"), "new");
  EXPECT_EQ(FileBytes(folder / "real" / "missing.HAC"), "created");
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"dangling.HAC", "link-to-link.HAC", "link.HAC", "real"}));
}

// In a sticky folder open to all, as /tmp is, another user may plant a link
// to a file of ours: as the kernel's protected-symlinks rule has it, such a
// link is not followed; our own links there and the folder owner's are.
TEST(ReplaceFileContents, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and user nobody, to give a link away";
  const uid_t us = ::geteuid(), other = nobody->pw_uid;
  const struct {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner, linkOwner;
    bool followed;
  } cases[] = {
      {"another user's link in a sticky folder open to all", 01777, us, other, false},
      {"our own link there", 01777, us, us, true},
      {"the folder owner's link there", 01777, other, other, true},
      {"another user's link in a folder open to all but not sticky", 0777, us, other, true},
      {"another user's link in a sticky folder only its owner writes", 01755, us, other, true},
  };
  TemporaryFolder folder;
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path shared = folder / ("shared" + std::to_string(++number));
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
    const fs::path link = shared / "x.HAC", ours = folder / "ours.HAC";
    fs::create_symlink(ours, link);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, static_cast<gid_t>(-1)), 0);
    WriteBytes(ours, "ours");

    EXPECT_EQ(ErrorOf(link), c.followed ? "no error" : "Link of another user in a shared folder not followed");
    EXPECT_EQ(FileBytes(ours), c.followed ? NewContents : "ours");
    EXPECT_TRUE(fs::is_symlink(link));
  }
}

TEST(ReplaceFileContents, OnAFullFileSystemTheOldFileStaysAndNothingIsLeft) {
  const SmallFileSystem disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  WriteBytes(disk / "TEMP.HAC", "old contents\r\n");
  disk.Fill("filler");

  EXPECT_EQ(ErrorOf(disk / "TEMP.HAC"), "Disk full");
  EXPECT_EQ(FileBytes(disk / "TEMP.HAC"), "old contents\r\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(disk / "")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TEMP.HAC", "filler"}));
}

// A child process that starts a replacement, says so on a pipe and waits to be ended.
pid_t ChildWritingInto(const fs::path& target, int readyPipe) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  ReplacementFile file(target);
  file.Write("part of the new contents");
  const char ready = 'r';
  if (::write(readyPipe, &ready, 1) != 1) ::_exit(99);
  ::pause();
  ::_exit(98);
}

TEST(ReplacementFile, EndingSignalsRemoveTheTemporaryFileAndExitWith128PlusTheSignal) {
  struct Case {
    int signal;
    int status;
  };
  for (const Case c : {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}}) {
    TemporaryFolder folder;
    WriteBytes(folder / "out.wav", "old");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ChildWritingInto(folder / "out.wav", ready[1]);
    ASSERT_GT(child, 0);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not start its replacement";
    EXPECT_EQ(folder.Entries().size(), 2u) << "the temporary file is there while it runs";
    ::kill(child, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ::close(ready[1]);

    ASSERT_TRUE(WIFEXITED(status)) << "signal " << c.signal;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.wav"}) << "signal " << c.signal;
    EXPECT_EQ(FileBytes(folder / "out.wav"), "old");
  }
}

TEST(ReplacementFile, WithNoReplacementLeftTheSignalsAreAsBefore) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  {
    TemporaryFolder folder;
    ReplaceFileContents(folder / "a", "x");
  }
  struct sigaction after {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(IoErrorText, NamesAccessAndSpaceFailuresAndOtherwiseUsesTheSystemText) {
  for (int error : {EACCES, EPERM, EROFS}) EXPECT_EQ(IoErrorText(error), "File access denied");
  for (int error : {ENOSPC, EDQUOT}) EXPECT_EQ(IoErrorText(error), "Disk full");
  EXPECT_EQ(IoErrorText(EIO), std::strerror(EIO));
}

}  // namespace
}  // namespace varnholt
