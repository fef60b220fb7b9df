// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a command line against a table of commands: options in both forms,
// flags, `-` and `--`, subcommands, help anywhere, and the usage errors.
#include <gtest/gtest.h>

#include <optional>

#include "command/command_line.h"
#include "command/usage_text.h"

namespace varnholt::cli::test {
namespace {

const std::vector<CommandSpec>& Table() {
  static const std::vector<CommandSpec> table = {
      {.name = "copy",
       .synopsis = "FROM TO [--level DB] [--json]",
       .summary = "copies",
       .description = "Copies.\n",
       .options = {{"--level", "DB", "a level"}, {"--json", "", "as JSON"}, {"--output", "OUT", "where", "-o"}},
       .minArguments = 1,
       .maxArguments = 2,
       .run = {}},
      {.name = "board",
       .synopsis = "COMMAND",
       .summary = "the board",
       .description = "The board.\n",
       .subcommands = {{.name = "start", .options = {{"--foreground", "", "stay"}}, .run = {}},
                       {.name = "stop", .run = {}}}},
  };
  return table;
}

CommandLine Parse(std::vector<std::string> words) { return ParseCommandLine(Table(), words); }

TEST(CommandTable, OptionsFlagsAndArgumentsInAnyOrder) {
  const CommandLine line = Parse({"copy", "--level=3", "a", "-o", "-", "--json", "--", "--b"});
  ASSERT_EQ(line.ask, CommandLine::Ask::Run);
  EXPECT_EQ(line.Command()->name, "copy");
  EXPECT_EQ(line.arguments.Positionals(), (std::vector<std::string>{"a", "--b"}));
  EXPECT_EQ(line.arguments.Number("--level", "dB"), 3.0);
  EXPECT_EQ(line.arguments.Text("--output"), "-");
  EXPECT_TRUE(line.arguments.Has("--json"));
  EXPECT_EQ(Parse({"copy", "-", "--level", "-4"}).arguments.WholeNumber("--level", "dB"), -4);
}

TEST(CommandTable, SubcommandsAndHelp) {
  const CommandLine start = Parse({"board", "start", "--foreground"});
  ASSERT_EQ(start.path.size(), 2u);
  EXPECT_EQ(start.Command()->name, "start");
  EXPECT_TRUE(start.arguments.Has("--foreground"));

  const CommandLine help = Parse({"board", "--help"});
  EXPECT_EQ(help.ask, CommandLine::Ask::Help);
  EXPECT_EQ(help.path.size(), 1u);
  EXPECT_NE(CommandHelpText(help.path).find("Commands:\n  start"), std::string::npos);

  const CommandLine deep = Parse({"board", "stop", "-h"});
  EXPECT_EQ(deep.ask, CommandLine::Ask::Help);
  EXPECT_EQ(CommandHelpText(deep.path), "usage: varnholt board stop\n");
  EXPECT_EQ(Parse({"copy", "x", "--", "--help"}).ask, CommandLine::Ask::Run);
}

TEST(CommandTable, UsageErrorsNameWhatIsWrong) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no command given"},
      {{"paste"}, "unknown command 'paste'"},
      {{"copy"}, "missing arguments"},
      {{"copy", "a", "b", "c"}, "unexpected argument 'c'"},
      {{"copy", "a", "--json=yes"}, "--json takes no value"},
      {{"copy", "a", "--level"}, "--level needs a value"},
      {{"copy", "a", "--loud"}, "unknown option '--loud'"},
      {{"board"}, "board needs a command"},
      {{"board", "jump"}, "unknown board command 'jump'"},
      {{"board", "stop", "now"}, "unexpected argument 'now'"},
  };
  for (const auto& [words, message] : cases) {
    try {
      Parse(words);
      ADD_FAILURE() << "no error for " << message;
    } catch (const UsageError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
}

TEST(CommandTable, TypedValuesThatDoNotReadAreUsageErrors) {
  const Arguments arguments({}, {{"--level", "loud"}, {"--format", "xml"}, {"--rate", "1e999"}});
  EXPECT_THROW(arguments.WholeNumber("--level", "dB"), UsageError);
  EXPECT_THROW(arguments.Number("--rate", "Hz"), UsageError);
  try {
    arguments.Choice("--format", {"text", "csv", "json"});
    ADD_FAILURE();
  } catch (const UsageError& error) {
    EXPECT_STREQ(error.what(), "--format takes one of text, csv, json, not 'xml'");
  }
  EXPECT_EQ(arguments.Choice("--missing", {"a"}), std::nullopt);
}

TEST(CommandTable, WholeNumbersAreReadWithoutWrappingAround) {
  const struct {
    std::string text;
    std::optional<std::int32_t> value;  // nothing: a UsageError naming the range
  } cases[] = {
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$7FFFFFFF", 2147483647},
      {"0x10", 16},
      {" 5", 5},
      {"2147483648", std::nullopt},
      {"99999999999", std::nullopt},
      {"18446744073709551617", std::nullopt},
      {"4294967396", std::nullopt},
      {"$FFFFFFFF", std::nullopt},
      {"-2147483649", std::nullopt},
  };
  for (const auto& c : cases) {
    const Arguments arguments({}, {{"--attack", c.text}});
    if (c.value) {
      EXPECT_EQ(arguments.WholeNumber("--attack", "blocks"), c.value) << c.text;
      continue;
    }
    try {
      arguments.WholeNumber("--attack", "blocks");
      ADD_FAILURE() << c.text;
    } catch (const UsageError& error) {
      EXPECT_EQ(error.what(), "--attack takes -2147483648 to 2147483647 blocks, not '" + c.text + "'");
    }
  }
  const Arguments small({}, {{"--rate", "51"}});
  EXPECT_THROW(small.WholeNumber("--rate", "snapshots a second", 1, 50), UsageError);
}

}  // namespace
}  // namespace varnholt::cli::test
