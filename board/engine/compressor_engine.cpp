// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/compressor_engine.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "board/engine/band_gain_filter.h"
#include "board/engine/band_level.h"
#include "board/engine/engine_parameters.h"
#include "board/engine/gain_smoothing.h"
#include "board/engine/level_scale.h"
#include "board/engine/output_limiter.h"
#include "board/engine/frame_analysis.h"
#include "board/engine/processor_clones.h"
#include "board/engine/real_fft.h"
#include "board/engine/static_band_gain.h"

namespace varnholt::board {

namespace {

enum class Mode { Compress, Muted, Unity };

// The power of a bin, in the spectrum's units. Squared by hand: std::norm
// takes the slow way through the magnitude. Each square of a float is exact
// in double, so the sum rounds once whether or not the processor fuses a
// multiply and an add: every build gives the same bits.
double Norm(std::complex<float> z) {
  const double re = z.real(), im = z.imag();
  return re * re + im * im;
}

// Mean power over the block's frames of each bin above DC, in magnitude
// units (`magnitudeScale` a magnitude unit in the spectrum's), into `power`.
// Built for the processors of processor_clones.h: four or eight bins at once.
VARNHOLT_PROCESSOR_CLONES void MeanBinPowers(const FrameAnalysis& ear, double magnitudeScale,
                                             std::array<double, BinCount>& power) {
  for (int k = 1; k <= BinCount; ++k) {
    double sum = Norm(ear.Frame(0)[k]);
    for (int f = 1; f < FramesPerBlock; ++f) sum += Norm(ear.Frame(f)[k]);
    power[k - 1] = sum / FramesPerBlock * magnitudeScale * magnitudeScale;
  }
}

}  // namespace

struct CompressorEngine::State {
  RealFft fft;
  std::array<FrameAnalysis, 2> ears;
  BandFilterDesign design;
  std::array<BandGainFilter, 2> filters;
  std::array<BandFilterDesign::Taps, 2> designed{};
  // The current block's input so far, per ear.
  std::array<std::array<float, BlockSize>, 2> gathered{};
  int gatheredSamples = 0;
  EngineParameters parameters = EngineParameters::Unprogrammed();
  Mode mode = Mode::Compress;
  double attackStep = 1.0;
  double releaseStep = 1.0;
  // The compressor's smoothed gain, and the gain applied: that after the
  // band's limiter.
  std::array<std::array<double, BandCount>, 2> gainInUse{}, gainApplied{};
  OutputLimiter limiter;
  // Squared input magnitudes of the latest block, bins 1..64 at index 0..63;
  // magnitudes are only formed when asked for.
  std::array<std::array<double, BinCount>, 2> inputPower{};
  // Per ear: the block's first frame was analysed at its middle.
  std::array<bool, 2> firstFrameDone{};
  const double magnitudeScale = BinMagnitudeScale();

  State() {
    for (auto& ear : gainInUse) ear.fill(1.0);
    gainApplied = gainInUse;
  }

  void Program(const EngineParameters& p) {
    parameters = p;
    mode = Mode::Compress;
    attackStep = SmoothingStep(p.attackBlocks);
    releaseStep = SmoothingStep(p.releaseBlocks);
    limiter.SetRelease(p.releaseBlocks);
  }

  BandGainFilter::BandGains FilterGains(int e) const {
    BandGainFilter::BandGains gains{};
    for (int b = 0; b < BandCount; ++b) gains[b] = static_cast<float>(gainApplied[e][b]);
    return gains;
  }

  // At the end of a block: both ears' filters designed at once for the
  // gains in use, taken by those they change.
  void SetFilterGains() {
    const std::array<BandGainFilter::BandGains, 2> gains{FilterGains(0), FilterGains(1)};
    const std::array<bool, 2> wants{filters[0].Wants(gains[0]), filters[1].Wants(gains[1])};
    if (!wants[0] && !wants[1]) return;
    design.Design(gains, designed);
    for (int e = 0; e < 2; ++e) {
      if (wants[e]) filters[e].SetTaps(gains[e], designed[e]);
    }
  }

  // At the middle of a block, for an ear with band limits: the block's first
  // frame is analysed now, and a band it finds past its limit is held from
  // here on, half a block before the block's end would. The filter is not
  // designed anew for it: the whole ear is lowered as far as the band that
  // falls most, until the block's end designs the filter for the gains it
  // decides (a second design in every block cost the limiting engine a
  // third more CPU).
  void MiddleOfBlock() {
    for (int e = 0; e < 2; ++e) {
      if (!limiter.LimitsBands(e)) continue;
      ears[e].AnalyseFrame(fft, gathered[e].data(), 0);
      firstFrameDone[e] = true;
      const double powerScale = magnitudeScale * magnitudeScale;
      if (limiter.Attack(e, gainInUse[e], ears[e].Frame(0).data() + 1, powerScale, gainApplied[e])) {
        filters[e].LowerTo(FilterGains(e));
      }
    }
  }

  void UpdateGains(int e, const std::array<double, BinCount>& power) {
    const EarParameters& p = parameters.ears[e];
    // The steps in registers, so that each band takes its step without a
    // branch (a moving sound falls and rises by chance).
    const double attack = attackStep, release = releaseStep;
    auto& gains = gainInUse[e];
    if (mode == Mode::Muted) {
      gains.fill(0.0);
    } else if (mode == Mode::Unity) {
      gains.fill(1.0);
    } else {
      // All bands in one loop with no call, several at a time.
      const auto levels = BandLevels(power);
      for (int b = 0; b < BandCount; ++b) {
        double target = StaticBandGain(levels[b], p.low[b], p.high[b], p.knee[b]);
        if (!std::isfinite(target)) target = 0.0;
        gains[b] = SmoothGain(gains[b], target, attack, release);
      }
    }
    limiter.BandGains(e, gainInUse[e], power, gainApplied[e]);
  }
};

CompressorEngine::CompressorEngine() : state_(std::make_unique<State>()) {}
CompressorEngine::~CompressorEngine() = default;
CompressorEngine::CompressorEngine(CompressorEngine&&) noexcept = default;
CompressorEngine& CompressorEngine::operator=(CompressorEngine&&) noexcept = default;

void CompressorEngine::Program(const ParamBlock& words) {
  state_->Program(EngineParameters::FromWords(words));
}

void CompressorEngine::Mute() { state_->mode = Mode::Muted; }

void CompressorEngine::UnityGain() { state_->mode = Mode::Unity; }

int CompressorEngine::Process(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                              int count) {
  State& s = *state_;
  const std::array<const float*, 2> in{inLeft, inRight};
  const std::array<float*, 2> out{outLeft, outRight};
  int blocks = 0;
  for (int done = 0; done < count;) {
    // Up to the block's middle, then to its end.
    const int end = s.gatheredSamples < HopSize ? HopSize : BlockSize;
    const int part = std::min(count - done, end - s.gatheredSamples);
    for (int e = 0; e < 2; ++e) {
      std::copy(in[e] + done, in[e] + done + part, s.gathered[e].begin() + s.gatheredSamples);
      const float largest = s.filters[e].Run(in[e] + done, out[e] + done, part);
      s.limiter.Ceiling(e, out[e] + done, part, largest);
    }
    done += part;
    s.gatheredSamples += part;
    if (s.gatheredSamples == HopSize) {
      s.MiddleOfBlock();
      continue;
    }
    if (s.gatheredSamples < BlockSize) break;
    s.gatheredSamples = 0;
    ++blocks;
    for (int e = 0; e < 2; ++e) {
      if (s.firstFrameDone[e]) {
        s.ears[e].AnalyseFrame(s.fft, s.gathered[e].data() + HopSize, 1);
      } else {
        s.ears[e].Analyse(s.fft, s.gathered[e].data());
      }
      MeanBinPowers(s.ears[e], s.magnitudeScale, s.inputPower[e]);
      s.UpdateGains(e, s.inputPower[e]);
      s.firstFrameDone[e] = false;
    }
    s.SetFilterGains();
  }
  return blocks;
}

void CompressorEngine::SetLimits(const OutputLimits& limits) { state_->limiter.Set(limits); }

const OutputLimits& CompressorEngine::Limits() const { return state_->limiter.Limits(); }

int CompressorEngine::LatencySamples() const { return 0; }

std::vector<std::uint32_t> CompressorEngine::Reply(std::int32_t code) const {
  std::vector<std::uint32_t> reply(static_cast<std::size_t>(ReplyWords(code)));
  ReplyInto(code, reply);
  return reply;
}

void CompressorEngine::ReplyInto(std::int32_t code, std::span<std::uint32_t> reply) const {
  if (reply.size() < static_cast<std::size_t>(ReplyWords(code))) return;
  const State& s = *state_;
  const ParamBlock& words = s.parameters.words;
  const auto bits = [](double v) { return std::bit_cast<std::uint32_t>(static_cast<float>(v)); };
  switch (code) {
    case CmdReadGains:
      for (const Ear ear : BothEars) {
        for (const GainRow row : BothGainRows) {
          for (int band = 0; band < BandCount; ++band) reply[GainsReplyWord(row, ear, band)] = words[GainWord(ear, row, band)];
        }
      }
      break;
    case CmdReadTxFunction:
      for (const Ear ear : BothEars) {
        for (const GainRow row : BothGainRows) {
          for (int bin = 0; bin < BinCount; ++bin) {
            reply[TxFunctionReplyWord(row, ear, bin)] = words[GainWord(ear, row, BandOfBin(bin))];
          }
        }
      }
      break;
    case CmdReadTxInUse:
      for (const Ear ear : BothEars) {
        for (int bin = 0; bin < BinCount; ++bin) {
          reply[TxInUseReplyWord(ear, bin)] = bits(s.gainApplied[EarIndex(ear)][BandOfBin(bin)]);
        }
      }
      break;
    case CmdReadKnees:
      for (const Ear ear : BothEars) {
        for (int band = 0; band < BandCount; ++band) reply[KneesReplyWord(ear, band)] = words[KneeWord(ear, band)];
      }
      break;
    case CmdReadInputMagnitudes:
      for (const Ear ear : BothEars) {
        const int e = EarIndex(ear);
        for (int bin = 0; bin < BinCount; ++bin) {
          const double magnitude = std::sqrt(s.inputPower[e][bin]);
          const double gain = std::abs(s.gainApplied[e][BandOfBin(bin)]);
          reply[InputMagnitudesReplyWord(MagnitudeStage::Input, ear, bin)] = bits(magnitude);
          reply[InputMagnitudesReplyWord(MagnitudeStage::Output, ear, bin)] = bits(magnitude * gain);
        }
      }
      break;
    case CmdReadAttackRelease:
      reply[AttackReplyWord] = words[AttackWord];
      reply[ReleaseReplyWord] = words[ReleaseWord];
      break;
    default:
      break;
  }
}

}  // namespace varnholt::board
