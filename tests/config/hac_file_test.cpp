// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>

#include "config/hac_file.h"
#include "config/hac_line_reader.h"
#include "config/hac_writer.h"
#include "errors/operation_error.h"
#include "tests/support/temporary_folder.h"

namespace varnholt {
namespace {

using test_support::TemporaryFolder;
using test_support::FileBytes;
using test_support::WriteBytes;

std::string LoadError(const std::filesystem::path& path) {
  try {
    LoadConfigurationFile(path);
  } catch (const OperationError& error) {
    return error.what();
  }
  return "no error";
}

TEST(ConfigurationFile, SavesOverAnOldFileAndLoadsBack) {
  TemporaryFolder folder;
  const auto path = folder / "TEMP.HAC";
  WriteBytes(path, "an older, longer file\r\n" + std::string(5000, '#'));

  Configuration saved;
  saved.cells[0] = "100";
  saved.cells[191] = "NA";
  saved.attack = "1";
  saved.release = "5";
  saved.kneeCalibration = "100";
  SaveConfigurationFile(path, saved);

  std::ostringstream expected;
  WriteConfiguration(expected, saved);
  EXPECT_EQ(FileBytes(path), expected.str());
  const Configuration loaded = LoadConfigurationFile(path);
  EXPECT_EQ(loaded.cells, saved.cells);
  EXPECT_EQ(loaded.attack, "1");
  EXPECT_EQ(loaded.release, "5");
  EXPECT_EQ(loaded.kneeCalibration, "100");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"TEMP.HAC"});
}

TEST(ConfigurationFile, ASaveThatFailsReportsIt) {
  TemporaryFolder folder;
  WriteBytes(folder / "file", "");
  try {
    SaveConfigurationFile(folder / "file" / "TEMP.HAC", Configuration{});
    FAIL() << "no error";
  } catch (const OperationError& error) {
    EXPECT_STREQ(error.what(), std::strerror(ENOTDIR));
  }
}

TEST(ConfigurationFile, LoadingWhatCannotBeOpenedNamesTheFileAndTheReason) {
  TemporaryFolder folder;
  const auto missing = folder / "TEMP.HAF";
  EXPECT_EQ(LoadError(missing), "Cannot open \"" + missing.string() + "\": " + std::strerror(ENOENT));
  EXPECT_EQ(LoadError(folder.path()), "Cannot open \"" + folder.path().string() + "\": " + std::strerror(EISDIR));
}

TEST(ConfigurationFile, LoadingRefusesWhatIsNotARegularFileInsteadOfHanging) {
  TemporaryFolder folder;
  const auto pipe = folder / "pipe.HAC";  // no writer: a blocking open would wait forever
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(LoadError(pipe), "Cannot open \"" + pipe.string() + "\": Not a regular file");
  EXPECT_EQ(LoadError("/dev/zero"), "Cannot open \"/dev/zero\": Not a regular file");  // never ends
}

TEST(ConfigurationFile, LinesStraddlingTheReadBufferLoadWhole) {
  TemporaryFolder folder;
  const auto path = folder / "big.HAC";
  std::string bytes;
  for (int line = 0; line < HacLines; ++line) {
    bytes += std::string(19, ' ') + static_cast<char>('a' + line % 26) + std::string(3001, '-') + "\r\n";
  }
  WriteBytes(path, bytes);

  const Configuration loaded = LoadConfigurationFile(path);
  for (int line = 0; line < HacCellLines; ++line) EXPECT_EQ(loaded.cells[line], std::string(1, 'a' + line % 26));
  EXPECT_EQ(loaded.kneeCalibration, std::string(1, 'a' + 194 % 26));
}

TEST(ConfigurationFile, OnlyTheFirstMebibyteIsRead) {
  TemporaryFolder folder;
  const std::string secondLine = "\n42\r\n";
  // Up to the limit a line of any length is skipped as usual.
  const auto fits = folder / "fits.HAC";
  WriteBytes(fits, std::string(HacReadLimit - secondLine.size(), 'A') + secondLine);
  EXPECT_EQ(LoadConfigurationFile(fits).cells[1], "42");

  // A sparse 4 GiB first line: what follows it is never reached.
  const auto huge = folder / "huge.HAC";
  const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  const off_t end = off_t{4} << 30;
  ASSERT_EQ(::pwrite(fd, secondLine.data(), secondLine.size(), end), static_cast<ssize_t>(secondLine.size()));
  ::close(fd);
  const Configuration loaded = LoadConfigurationFile(huge);
  EXPECT_EQ(loaded.cells[0], "");  // zero bytes are control characters, trimmed away
  EXPECT_EQ(loaded.cells[1], "");
}

}  // namespace
}  // namespace varnholt
