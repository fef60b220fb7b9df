// SPDX-License-Identifier: GPL-3.0-or-later
// The SII's costs against baselines of the same run:
// - `varnholt sii` (the worked example's lists, JSON) as a whole process per
//   call, against `varnholt --version`, the program starting and ending;
// - the index alone, for the part of the call that is the standard's work;
// - verify's SII of both ears at three speech levels (spreading the bands,
//   the index unaided and aided) against verify's measuring at the same three
//   levels, which it adds to.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dsp/param_block.h"
#include "fitting/prescription_fit.h"
#include "fitting/speech_audibility.h"
#include "fitting/speech_check.h"
#include "sii/speech_intelligibility_index.h"

namespace varnholt {
namespace {

const std::vector<std::string> SiiCall = {
    VARNHOLT_PROGRAM, "sii", "--speech", "90,5,40,40,40,40,40,40,40,40,40,40,40,40,-10,-10,-10,-10",
    "--noise", "10,-10,-10,75,-10,-10,-10,-10,-10,-10,-10,-10,-10,-10,10,10,10,10",
    "--threshold", "90,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", "--format", "json"};

// Runs the program to its end, its output thrown away.
void RunToEnd(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int failed = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[1] + " failed");
}

void VarnholtVersionBaseline(benchmark::State& state) {
  for (auto _ : state) RunToEnd({VARNHOLT_PROGRAM, "--version"});
}

void VarnholtSii(benchmark::State& state) {
  for (auto _ : state) RunToEnd(SiiCall);
}

void IndexAlone(benchmark::State& state) {
  sii::ListeningCondition condition;
  condition.speechDb = {90, 5, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, -10, -10, -10, -10};
  condition.noiseDb = {10, -10, -10, 75, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, 10, 10, 10, 10};
  condition.thresholdDbHl.assign(18, 0.0);
  for (auto _ : state) benchmark::DoNotOptimize(sii::SpeechIntelligibilityIndex(condition));
}

constexpr double SpeechLevels[] = {55.0, 65.0, 75.0};

const fitting::Audiogram& ModerateLoss() {
  static const fitting::Audiogram audiogram{{{250, 35}, {1000, 45}, {4000, 55}, {8000, 60}},
                                            {{250, 40}, {1000, 50}, {4000, 60}, {8000, 65}}};
  return audiogram;
}

fitting::ParameterWords FittedWords() {
  const Configuration configuration =
      fitting::ConfigurationOf(fitting::Prescribe(fitting::Rule::Fig6, ModerateLoss()), 1, 5);
  EarTable left, right;
  ApplyCells(configuration, left, right);
  return BuildParamBlock(left, right, configuration.attack, configuration.release, StartKneeCalibration);
}

void VerifyMeasuringBaseline(benchmark::State& state) {
  const fitting::ParameterWords words = FittedWords();
  for (auto _ : state) benchmark::DoNotOptimize(fitting::CheckWithSpeech(words, SpeechLevels));
}

void VerifySii(benchmark::State& state) {
  const std::vector<fitting::SpeechLevelResult> results = fitting::CheckWithSpeech(FittedWords(), SpeechLevels);
  for (auto _ : state) {
    for (Ear side : BothEars) {
      const std::vector<double> thresholds = fitting::ThirdOctaveThresholds(ModerateLoss().Of(side));
      for (const fitting::SpeechLevelResult& result : results) {
        benchmark::DoNotOptimize(fitting::AudibilityOf(result.bands[EarIndex(side)], thresholds));
      }
    }
  }
}

BENCHMARK(VarnholtVersionBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VarnholtSii)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(IndexAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(VerifyMeasuringBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(VerifySii)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnholt
