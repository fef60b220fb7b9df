// SPDX-License-Identifier: GPL-3.0-or-later
// The command line: help, version, wrong usage (status 2) and unreadable fittings (status 1).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/cli/hac_fixture.h"
#include "tests/cli/program_run.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::cli::test {

using test_support::TemporaryFolder;
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CommandLine, HelpAndVersionGoToStdoutWithStatus0) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--help"}, "usage: varnholt COMMAND"},
      {{"-h"}, "usage: varnholt COMMAND"},
      {{"block", "--help"}, "usage: varnholt block FILE.HAC"},
      {{"plot", "x.HAC", "--help"}, "usage: varnholt plot FILE.HAC -o"},
      {{"process", "--help"}, "--full-scale DB  dB SPL of a full-scale sine (default 100)"},
      {{"--version"}, "varnholt 1.0.0\nCopyright (C) 2026"},
      {{"--version"}, "License GPL-3.0-or-later"},
      {{"help"}, "usage: varnholt COMMAND"},
      {{"help", "process"}, "usage: varnholt process FILE.HAC IN.wav OUT.wav"},
      {{"help", "help"}, "usage: varnholt help [COMMAND"},
  };
  for (const auto& [arguments, expected] : cases) {
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 0) << arguments[0];
    EXPECT_TRUE(Contains(run.out, expected)) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(CommandLine, WrongUsageGivesTheReasonAndAPointerToHelpWithStatus2) {
  const TemporaryFolder folder;
  const std::string hac = (folder / "f.HAC").string();
  HacFixture().Write(hac);
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no command given"},
      {{"blok", hac}, "unknown command 'blok'"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--version", "block"}, "unexpected argument 'block'"},
      {{"block"}, "missing arguments"},
      {{"block", hac, hac}, "unexpected argument"},
      {{"block", hac, "--verbose"}, "unknown option '--verbose'"},
      {{"block", hac, "--calibration"}, "--calibration needs a value"},
      {{"block", hac, "--calibration", "1.5"}, "--calibration needs a whole number"},
      {{"block", hac, "--full-scale", "90"}, "unknown option '--full-scale'"},
      {{"plot", hac}, "plot needs -o"},
      {{"plot", hac, "-o", "out.gif"}, "must end in .svg or .png"},
      {{"process", hac, "in.wav"}, "missing arguments"},
      {{"process", hac, "in.wav", "out.wav", "--full-scale", "loud"}, "--full-scale needs a number"},
      {{"process", hac, "in.wav", "out.wav", "--calibration", "0"}, "unknown option '--calibration'"},
      {{"process", hac, "in.wav", "out.wav", "--full-scale=1e308"}, "--full-scale 1e308 dB SPL is out of the range"},
      {{"help", "blok"}, "unknown command 'blok'"},
  };
  for (const auto& [arguments, message] : cases) {
    const ProgramRun run = RunVarnholt(arguments);
    const std::string shown = arguments.empty() ? "(none)" : arguments.back();
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_TRUE(Contains(run.err, message)) << run.err;
    EXPECT_TRUE(run.err.ends_with("\nTry 'varnholt --help'.\n")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  }
}

TEST(CommandLine, AFittingThatCannotBeReadIsOneLineNamingItWithStatus1) {
  const TemporaryFolder folder;
  const std::string missing = (folder / "missing.HAC").string();
  for (const std::string command : {"block", "plot"}) {
    std::vector<std::string> arguments{command, missing};
    if (command == "plot") arguments.insert(arguments.end(), {"-o", (folder / "out.png").string()});
    const ProgramRun run = RunVarnholt(arguments);
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Contains(run.err, missing)) << run.err;
    EXPECT_TRUE(Contains(run.err, "No such file or directory")) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(CommandLine, AFailedWriteToStandardOutputIsOneLineWithStatus1) {
  const TemporaryFolder folder;
  const std::string hac = (folder / "f.HAC").string();
  HacFixture().Write(hac);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"block", hac}, {"--help"}, {"--version"}, {"help", "block"}}) {
    const ProgramRun run = RunVarnholtWithOutputTo(arguments, "/dev/full");
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(run.err, "varnholt: standard output: No space left on device\n") << arguments[0];
  }
}

}  // namespace
}  // namespace varnholt::cli::test
