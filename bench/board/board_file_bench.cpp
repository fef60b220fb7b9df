// SPDX-License-Identifier: GPL-3.0-or-later
// Processes a stereo 24 kHz WAV file through the compressor engine (16 bands,
// a compressive setting) and prints the seconds the processing took, reading
// and writing included (many blocks a time): board_file_bench <in.wav> <out.wav>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/board/compressive_setting.h"
#include "board/engine/compressor_engine.h"

namespace {

using varnholt::BlockSize;
using varnholt::board::CompressorEngine;
using varnholt::board::CompressiveSetting;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: board_file_bench <in.wav> <out.wav>\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  SF_INFO info{};
  SNDFILE* in = sf_open(argv[1], SFM_READ, &info);
  if (in == nullptr || info.channels != 2 || info.samplerate != varnholt::SampleRate) {
    std::fprintf(stderr, "need a stereo %d Hz file: %s\n", varnholt::SampleRate, argv[1]);
    return 1;
  }
  SF_INFO outInfo = info;
  outInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(argv[2], SFM_WRITE, &outInfo);
  if (out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  CompressorEngine engine;
  engine.Program(CompressiveSetting());
  // The file is read and written many blocks at a time, as sox does, so the
  // time is the engine's rather than that of a system call per block.
  constexpr int ChunkBlocks = 64;
  constexpr int ChunkFrames = ChunkBlocks * BlockSize;
  std::vector<float> frames(2 * ChunkFrames);
  std::array<float, BlockSize> left{}, right{};
  sf_count_t read = 0;
  while ((read = sf_readf_float(in, frames.data(), ChunkFrames)) > 0) {
    for (sf_count_t start = 0; start < read; start += BlockSize) {
      float* block = frames.data() + 2 * start;
      const sf_count_t frameCount = std::min<sf_count_t>(BlockSize, read - start);
      for (int n = 0; n < BlockSize; ++n) {
        left[n] = n < frameCount ? block[2 * n] : 0.0f;
        right[n] = n < frameCount ? block[2 * n + 1] : 0.0f;
      }
      engine.ProcessBlock(left.data(), right.data(), left.data(), right.data());
      for (int n = 0; n < frameCount; ++n) {
        block[2 * n] = left[n];
        block[2 * n + 1] = right[n];
      }
    }
    sf_writef_float(out, frames.data(), read);
  }
  sf_close(out);
  sf_close(in);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.6f\n", seconds);
  return 0;
}
