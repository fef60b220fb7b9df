// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a full 195-line configuration file whose every line holds
// Windows-1252 text, against the same file in plain ASCII as the baseline:
// the conversion should cost less than the reading itself (a ratio under 2).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "config/hac_reader.h"

namespace {

// 195 lines of 17 characters, as the window saves them.
std::string FileOf(const std::string& text) {
  std::string file;
  for (int line = 0; line < varnholt::HacLines; ++line) file += text + "\r\n";
  return file;
}

void ReadFile(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    std::istringstream in(file);
    benchmark::DoNotOptimize(varnholt::ReadConfiguration(in));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(file.size()));
}

void BM_ReadAsciiFile(benchmark::State& state) { ReadFile(state, FileOf("Gruss, cafe +3 dB")); }

// "Grüße, café ±3 dB" in Windows-1252: four non-ASCII characters a line.
void BM_ReadWindows1252File(benchmark::State& state) { ReadFile(state, FileOf("Gr\xFC\xDF" "e, caf\xE9 \xB1" "3 dB")); }

BENCHMARK(BM_ReadAsciiFile);
BENCHMARK(BM_ReadWindows1252File);

}  // namespace
