// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/sim/program_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "board/sim/wav_channel.h"

#include "tests/board/board_test_support.h"

namespace varnholt::board {
namespace {

using Kind = StimulusSpec::Kind;

// Builds a complete valid file around two stimulus values. "sample_rate = " is 14 characters long,
// so the rate's five digits start at offset 14, where RejectsInvalidText overwrites 24000 with
// 48000.
std::string Program(const std::string& left, const std::string& right) {
  return "sample_rate = 24000\nblock_size = 128\nleft = " + left + "\nright = " + right + "\n";
}

// The WAV cases fix three rules for paths: a space inside is kept, a # starts no comment, and
// trailing blanks are cut. Fields that a kind does not use must read as 0 or empty.
TEST(ProgramFile, ReadsEachStimulusKind) {
  const struct {
    std::string value;
    Kind kind;
    double level, frequency;
    std::string path;
  } cases[] = {
      {"pink_noise 65", Kind::PinkNoise, 65.0, 0.0, ""},
      {"speech_noise  70.5", Kind::SpeechNoise, 70.5, 0.0, ""},
      {"tone 1000 -10", Kind::Tone, -10.0, 1000.0, ""},
      {"silence", Kind::Silence, 0.0, 0.0, ""},
      {"wav sounds/my voice.wav", Kind::Wav, 0.0, 0.0, "sounds/my voice.wav"},
      {"wav /abs/x#1.wav  ", Kind::Wav, 0.0, 0.0, "/abs/x#1.wav"},
  };
  for (const auto& c : cases) {
    const auto program = ParseProgramFile(Program(c.value, "silence"));
    ASSERT_TRUE(program) << c.value;
    EXPECT_EQ(program->left.kind, c.kind) << c.value;
    EXPECT_EQ(program->left.levelDbSpl, c.level) << c.value;
    EXPECT_EQ(program->left.frequencyHz, c.frequency) << c.value;
    EXPECT_EQ(program->left.wavPath, c.path) << c.value;
    EXPECT_EQ(program->right.kind, Kind::Silence);
  }
}

TEST(ProgramFile, TakesCommentsBlankLinesCrLfAndAnyKeyOrder) {
  // The comment line holds an =, so a parser that split at = first would take it for an unknown
  // key. The last line has no line end, and the keys come in the reverse of the usual order.
  const auto program = ParseProgramFile(
      "# a comment = not a key\r\n\r\n  right=tone 375 60\r\n\tleft =pink_noise 65\r\nblock_size= 128\r\n"
      "sample_rate =24000");
  ASSERT_TRUE(program);
  EXPECT_EQ(program->left.kind, Kind::PinkNoise);
  EXPECT_EQ(program->right.kind, Kind::Tone);
  EXPECT_EQ(program->right.frequencyHz, 375.0);
}

TEST(ProgramFile, TheShippedDefaultIsNoiseAt65InBothEars) {
  const auto program = ReadProgramFile(VARNHOLT_DEFAULT_PROGRAM_FILE);
  ASSERT_TRUE(program);
  for (const auto& ear : {program->left, program->right}) {
    EXPECT_EQ(ear.kind, Kind::PinkNoise);
    EXPECT_EQ(ear.levelDbSpl, 65.0);
  }
}

TEST(ProgramFile, RejectsInvalidText) {
  const std::string good = Program("silence", "silence");
  // The texts built on `good` are valid up to their last line, so only the added line can cause
  // the refusal. A tone of 12000 Hz is exactly half the sample rate and already too high.
  const std::string cases[] = {
      "",
      "sample_rate = 24000\nblock_size = 128\nleft = silence\n",
      good + "left = silence\n",
      good + "volume = 3\n",
      good + "just words\n",
      Program("silence", "silence").replace(14, 5, "48000"),
      "sample_rate = 24000\nblock_size = 64\nleft = silence\nright = silence\n",
      "sample_rate = 24000x\nblock_size = 128\nleft = silence\nright = silence\n",
      Program("noise 65", "silence"),
      Program("pink_noise", "silence"),
      Program("pink_noise 65dB", "silence"),
      Program("pink_noise 65 70", "silence"),
      Program("pink_noise 201", "silence"),
      Program("pink_noise nan", "silence"),
      Program("tone 1000", "silence"),
      Program("tone 0 60", "silence"),
      Program("tone 12000 60", "silence"),
      Program("tone -5 60", "silence"),
      Program("silence 3", "silence"),
      Program("wav", "silence"),
      Program("", "silence"),
  };
  for (const auto& text : cases) EXPECT_FALSE(ParseProgramFile(text)) << text;
}

TEST(ProgramFile, MissingFolderOrOversizedFilesAreNotRead) {
  testing::TempFolder folder;
  EXPECT_FALSE(ReadProgramFile(folder.path() / "missing.OUT"));
  EXPECT_FALSE(ReadProgramFile(folder.path()));
  std::string padded = Program("silence", "silence");
  // The same text is accepted while small, and the padding added next is a single comment line, so
  // only its size can make big.OUT fail.
  EXPECT_TRUE(ReadProgramFile(folder.Write("ok.OUT", padded)));
  padded += "#" + std::string(MaxProgramFileBytes, 'x') + "\n";
  EXPECT_FALSE(ReadProgramFile(folder.Write("big.OUT", padded)));
}

// Runs `read` on a FIFO that no one writes to. Should the read wait, a writer
// comes after two seconds and ends the wait; true when the read came back
// without one.
template <typename Read>
bool ReturnsWithoutAWriter(const std::filesystem::path& fifo, Read read) {
  std::atomic<bool> returned{false};
  std::atomic<bool> writerCame{false};
  std::thread writer([&] {
    // 200 waits of 10 ms make up the two seconds. A read that returns at once ends the loop early,
    // so a passing run stays short.
    for (int wait = 0; wait < 200 && !returned; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (returned) return;
    writerCame = true;
    // With O_NONBLOCK the open fails at once when no reader has the FIFO open, so this thread
    // cannot hang. When a reader is waiting, the open succeeds and the close gives it end of file.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  read();
  returned = true;
  // Joining first means the writer has made its decision and no longer uses the captured locals.
  writer.join();
  return !writerCame;
}

TEST(ProgramFile, APipeAsProgramFileOrWavStimulusIsRefusedWithoutWaiting) {
  testing::TempFolder folder;
  const auto fifo = folder.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_TRUE(ReturnsWithoutAWriter(fifo, [&] { EXPECT_FALSE(ReadProgramFile(fifo)); }));
  EXPECT_TRUE(ReturnsWithoutAWriter(fifo, [&] { EXPECT_FALSE(ReadWavChannel(fifo, 0)); }));
  // /dev/zero opens without waiting but has no end, so reading it whole would never finish.
  EXPECT_FALSE(ReadProgramFile("/dev/zero"));
  EXPECT_FALSE(ReadWavChannel("/dev/zero", 0));
}

}  // namespace
}  // namespace varnholt::board
