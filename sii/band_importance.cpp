// SPDX-License-Identifier: GPL-3.0-or-later
#include "sii/band_importance.h"

#include <array>

namespace varnholt::sii {

namespace {

struct NamedFunction {
  std::string_view name;
  std::array<double, 18> weights;
};

// Table B.2: one-third octave bands 160 Hz to 8 kHz.
constexpr NamedFunction SpeechTests[] = {
    {"nonsense-syllables", {0.0000, 0.0000, 0.0153, 0.0284, 0.0363, 0.0422, 0.0509, 0.0584, 0.0667,
                            0.0774, 0.0893, 0.1104, 0.1120, 0.0981, 0.0867, 0.0728, 0.0551, 0.0000}},
    {"cid-22", {0.0365, 0.0279, 0.0405, 0.0500, 0.0530, 0.0518, 0.0514, 0.0575, 0.0717,
                0.0873, 0.0902, 0.0938, 0.0928, 0.0678, 0.0498, 0.0312, 0.0215, 0.0253}},
    {"nu6", {0.0168, 0.0130, 0.0211, 0.0344, 0.0517, 0.0737, 0.0658, 0.0644, 0.0664,
             0.0802, 0.0987, 0.1171, 0.0932, 0.0783, 0.0562, 0.0337, 0.0177, 0.0176}},
    {"drt", {0.0000, 0.0240, 0.0330, 0.0390, 0.0571, 0.0691, 0.0781, 0.0751, 0.0781,
             0.0811, 0.0961, 0.0901, 0.0781, 0.0691, 0.0480, 0.0330, 0.0270, 0.0240}},
    {"short-passages", {0.0114, 0.0153, 0.0179, 0.0558, 0.0898, 0.0944, 0.0709, 0.0660, 0.0628,
                        0.0672, 0.0747, 0.0755, 0.0820, 0.0808, 0.0483, 0.0453, 0.0274, 0.0145}},
    {"spin", {0.0000, 0.0255, 0.0256, 0.0360, 0.0362, 0.0514, 0.0616, 0.0770, 0.0718,
              0.0718, 0.1075, 0.0921, 0.1026, 0.0922, 0.0719, 0.0461, 0.0306, 0.0000}},
};

constexpr std::string_view AverageSpeech = "average";

}  // namespace

std::optional<std::span<const double>> NamedImportance(Method method, std::string_view name) {
  if (name == AverageSpeech) return ProcedureOf(method).averageImportance;
  if (method != Method::ThirdOctave) return std::nullopt;
  for (const NamedFunction& function : SpeechTests) {
    if (function.name == name) return std::span<const double>(function.weights);
  }
  return std::nullopt;
}

std::string ImportanceNames(Method method) {
  std::string names(AverageSpeech);
  if (method != Method::ThirdOctave) return names;
  for (const NamedFunction& function : SpeechTests) names.append(", ").append(function.name);
  return names;
}

}  // namespace varnholt::sii
