// SPDX-License-Identifier: GPL-3.0-or-later
// Editing an audiogram in 5 dB steps and saving it as the CSV file fit reads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "errors/operation_error.h"
#include "fitting/audiogram_edit.h"
#include "fitting/audiogram_saving.h"
#include "tests/support/temporary_folder.h"

namespace varnholt::fitting {
namespace {

using test_support::TemporaryFolder;

TEST(AudiogramEdit, SnapsToFiveDecibelStepsWithinTheAudiogramsRange) {
  const struct {
    double given, snapped;
  } cases[] = {{0, 0}, {2.4, 0}, {2.6, 5}, {-2.6, -5}, {57, 55}, {-12, -10}, {-400, -10}, {118, 120}, {131, 120}};
  for (const auto& c : cases) EXPECT_EQ(SnappedThresholdDbHl(c.given), c.snapped) << c.given;
}

TEST(AudiogramEdit, SetsReplacesAndClearsKeepingTheFrequenciesInOrder) {
  EarThresholds ear;
  SetThreshold(ear, 4000, 50);
  SetThreshold(ear, 500, 20);
  SetThreshold(ear, 1000, 30);
  SetThreshold(ear, 500, 25);
  ASSERT_EQ(ear.size(), 3u);
  EXPECT_EQ(ear[0].frequencyHz, 500);
  EXPECT_EQ(ear[0].thresholdDbHl, 25);
  EXPECT_EQ(ear[2].frequencyHz, 4000);
  EXPECT_EQ(ThresholdAt(ear, 1000), 30.0);
  EXPECT_FALSE(ThresholdAt(ear, 2000));
  EXPECT_TRUE(ClearThreshold(ear, 1000));
  EXPECT_FALSE(ClearThreshold(ear, 1000));
  EXPECT_FALSE(ThresholdAt(ear, 1000));
  EXPECT_EQ(ear.size(), 2u);
}

TEST(AudiogramSaving, WritesWhatReadsBackTheSameWithUntestedCellsEmpty) {
  const Audiogram audiogram{{{250, -5}, {1000, 22.5}, {8000, 120}}, {{125, 10}, {1000, 35}, {6000, 70}}};
  const std::string text = FormatAudiogramCsv(audiogram);
  EXPECT_EQ(text,
            "frequency,left,right\n125,,10\n250,-5,\n1000,22.5,35\n6000,,70\n8000,120,\n");
  TemporaryFolder folder;
  SaveAudiogramFile(folder / "a.csv", audiogram);
  const Audiogram read = ReadAudiogramFile(folder / "a.csv");
  for (Ear ear : BothEars) {
    ASSERT_EQ(read.Of(ear).size(), audiogram.Of(ear).size());
    for (std::size_t i = 0; i < read.Of(ear).size(); ++i) {
      EXPECT_EQ(read.Of(ear)[i].frequencyHz, audiogram.Of(ear)[i].frequencyHz);
      EXPECT_EQ(read.Of(ear)[i].thresholdDbHl, audiogram.Of(ear)[i].thresholdDbHl);
    }
  }
}

// Bone conduction, UCLs and no-response cells come back as they went out;
// an ear without air thresholds stays empty.
TEST(AudiogramSaving, WritesTheBoneUclAndNoResponseColumnsThatReadBack) {
  Audiogram audiogram;
  audiogram.right = {{500, 30}, {1000, 45}, {4000, 120, true}, {8000, 90, true}};
  audiogram.rightBone = {{500, 25}, {4000, 70, true}};
  audiogram.rightUcl = {{500, 100}, {1000, 105}};
  const std::string text = FormatAudiogramCsv(audiogram);
  EXPECT_EQ(text,
            "frequency,left,right,left_bc,right_bc,left_ucl,right_ucl\n"
            "500,,30,,25,,100\n1000,,45,,,,105\n4000,,NR,,NR 70,,\n8000,,NR 90,,,,\n");
  TemporaryFolder folder;
  SaveAudiogramFile(folder / "a.csv", audiogram);
  const Audiogram read = ReadAudiogramFile(folder / "a.csv");
  EXPECT_EQ(FormatAudiogramCsv(read), text);
  EXPECT_FALSE(read.Aided(Ear::Left));
  ASSERT_EQ(read.rightBone.size(), 2u);
  EXPECT_TRUE(read.rightBone[1].noResponse);
  EXPECT_EQ(read.rightBone[1].thresholdDbHl, 70);
}

TEST(AudiogramSaving, WhatCannotBeSavedLeavesTheOldFileAndSaysWhy) {
  TemporaryFolder folder;
  const auto file = folder.Write("a.csv", "old");
  try {
    SaveAudiogramFile(file, Audiogram{{}, {}, {{1000, 20}}});
    ADD_FAILURE() << "an audiogram without air thresholds was saved";
  } catch (const AudiogramError& error) {
    EXPECT_EQ(std::string(error.what()),
              file.string() + ": no threshold for either ear; an audiogram needs one at least");
  }
  ::chmod(file.c_str(), 0444);
  try {
    SaveAudiogramFile(file, Audiogram{{{1000, 30}}, {{1000, 40}}});
    ADD_FAILURE() << "a file without write permission was replaced";
  } catch (const OperationError& error) {
    EXPECT_EQ(std::string(error.what()), file.string() + ": File access denied");
  }
  EXPECT_EQ(test_support::FileBytes(file), "old");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.csv"});
}

}  // namespace
}  // namespace varnholt::fitting
