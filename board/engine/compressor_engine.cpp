#include "board/engine/compressor_engine.h"

#include <bit>
#include <cmath>

#include "board/engine/engine_parameters.h"
#include "board/engine/gain_smoothing.h"
#include "board/engine/level_scale.h"
#include "board/engine/overlap_add.h"
#include "board/engine/real_fft.h"

namespace varnholt::board {

namespace {

enum class Mode { Compress, Muted, Unity };

constexpr int BinsPerBand = BinCount / BandCount;

// Band (0-based) of bin k (1..64); the DC bin follows band 1.
constexpr int BandOfBin(int k) { return k == 0 ? 0 : (k - 1) / BinsPerBand; }

}  // namespace

struct CompressorEngine::State {
  RealFft fft;
  std::array<OverlapAdd, 2> ears;
  EngineParameters parameters = EngineParameters::Unprogrammed();
  Mode mode = Mode::Compress;
  double attackStep = 1.0;
  double releaseStep = 1.0;
  std::array<std::array<double, BandCount>, 2> gainInUse{};
  // Squared input magnitudes of the latest block, bins 1..64 at index 0..63;
  // magnitudes are only formed when asked for.
  std::array<std::array<double, BinCount>, 2> inputPower{};
  const double magnitudeScale = BinMagnitudeScale();
  const double noiseBandwidth = SqrtHannNoiseBandwidth();

  State() {
    for (auto& ear : gainInUse) ear.fill(1.0);
  }

  void Program(const EngineParameters& p) {
    parameters = p;
    mode = Mode::Compress;
    attackStep = SmoothingStep(p.attackBlocks);
    releaseStep = SmoothingStep(p.releaseBlocks);
  }

  // Mean power over the block's frames of each bin, in magnitude units.
  std::array<double, BinCount> BinPowers(const OverlapAdd& ear) const {
    std::array<double, BinCount> power{};
    for (int k = 1; k <= BinCount; ++k) {
      double sum = 0.0;
      for (int f = 0; f < FramesPerBlock; ++f) sum += std::norm(std::complex<double>(ear.Frame(f)[k]));
      power[k - 1] = sum / FramesPerBlock * magnitudeScale * magnitudeScale;
    }
    return power;
  }

  void UpdateGains(int e, const std::array<double, BinCount>& power) {
    const EarParameters& p = parameters.ears[e];
    for (int b = 0; b < BandCount; ++b) {
      double& gain = gainInUse[e][b];
      if (mode == Mode::Muted) {
        gain = 0.0;
        continue;
      }
      if (mode == Mode::Unity) {
        gain = 1.0;
        continue;
      }
      double bandPower = 0.0;
      for (int i = 0; i < BinsPerBand; ++i) bandPower += power[b * BinsPerBand + i];
      const double level = std::sqrt(bandPower / noiseBandwidth);
      double target = StaticBandGain(level, p.low[b], p.high[b], p.knee[b]);
      if (!std::isfinite(target)) target = 0.0;
      gain = SmoothGain(gain, target, attackStep, releaseStep);
    }
  }
};

CompressorEngine::CompressorEngine() : state_(std::make_unique<State>()) {}
CompressorEngine::~CompressorEngine() = default;
CompressorEngine::CompressorEngine(CompressorEngine&&) noexcept = default;
CompressorEngine& CompressorEngine::operator=(CompressorEngine&&) noexcept = default;

void CompressorEngine::Program(const std::array<std::uint32_t, 98>& words) {
  state_->Program(EngineParameters::FromWords(words));
}

void CompressorEngine::Mute() { state_->mode = Mode::Muted; }

void CompressorEngine::UnityGain() { state_->mode = Mode::Unity; }

void CompressorEngine::ProcessBlock(const float* inLeft, const float* inRight, float* outLeft, float* outRight) {
  State& s = *state_;
  const std::array<const float*, 2> in{inLeft, inRight};
  const std::array<float*, 2> out{outLeft, outRight};
  for (int e = 0; e < 2; ++e) {
    s.ears[e].Analyse(s.fft, in[e]);
    s.inputPower[e] = s.BinPowers(s.ears[e]);
    s.UpdateGains(e, s.inputPower[e]);
  }
  for (int e = 0; e < 2; ++e) {
    std::array<float, RealFft::SpectrumSize> binGains{};
    for (int k = 0; k < RealFft::SpectrumSize; ++k) binGains[k] = static_cast<float>(s.gainInUse[e][BandOfBin(k)]);
    s.ears[e].Synthesise(s.fft, binGains, out[e]);
  }
}

int CompressorEngine::LatencySamples() const { return FrameSize - HopSize; }

std::vector<std::uint32_t> CompressorEngine::Reply(std::int32_t code) const {
  const State& s = *state_;
  const auto& words = s.parameters.words;
  std::vector<std::uint32_t> reply;
  const auto bits = [](double v) { return std::bit_cast<std::uint32_t>(static_cast<float>(v)); };
  const auto curve = [&](int first) {
    for (int b = 0; b < BandCount; ++b) reply.push_back(words[first + b]);
  };
  const auto curvePerBin = [&](int first) {
    for (int k = 1; k <= BinCount; ++k) reply.push_back(words[first + BandOfBin(k)]);
  };
  switch (code) {
    case 200:
      for (int first : {LeftHighWord, RightHighWord, LeftLowWord, RightLowWord}) curve(first);
      break;
    case 201:
      for (int first : {LeftHighWord, RightHighWord, LeftLowWord, RightLowWord}) curvePerBin(first);
      break;
    case 202:
      for (const auto& ear : s.gainInUse) {
        for (int k = 1; k <= BinCount; ++k) reply.push_back(bits(ear[BandOfBin(k)]));
      }
      break;
    case 203:
      curve(LeftKneeWord);
      curve(RightKneeWord);
      break;
    case 204:
      for (bool output : {false, true}) {
        for (int e = 0; e < 2; ++e) {
          for (int k = 1; k <= BinCount; ++k) {
            const double gain = output ? std::abs(s.gainInUse[e][BandOfBin(k)]) : 1.0;
            reply.push_back(bits(std::sqrt(s.inputPower[e][k - 1]) * gain));
          }
        }
      }
      break;
    case 205:
      reply.push_back(words[AttackWord]);
      reply.push_back(words[ReleaseWord]);
      break;
    default:
      break;
  }
  return reply;
}

}  // namespace varnholt::board
