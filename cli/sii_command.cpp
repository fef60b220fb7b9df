// SPDX-License-Identifier: GPL-3.0-or-later
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "fitting/audiogram.h"
#include "sii/band_importance.h"
#include "sii/speech_intelligibility_index.h"

namespace varnholt::cli {

namespace {

using sii::BandProcedure;
using sii::Method;

// Own weights may miss 1 by this much (the standard's tables round to 0.0001).
constexpr double ImportanceSumTolerance = 0.01;

std::string BandsText(const BandProcedure& procedure) {
  char text[96];
  std::snprintf(text, sizeof text, "%zu values for the %s method (one per band, %g to %g Hz)",
                procedure.BandCount(), std::string(procedure.name).c_str(), procedure.centreHz.front(),
                procedure.centreHz.back());
  return text;
}

// The option's list, one value per band of the procedure; empty when not given.
std::vector<double> BandValues(const Arguments& arguments, std::string_view option, std::string_view unit,
                               const BandProcedure& procedure) {
  const std::optional<std::vector<double>> values = arguments.Numbers(option, unit);
  if (!values) return {};
  if (values->size() != procedure.BandCount()) {
    throw UsageError(std::string(option) + " takes " + BandsText(procedure) + ", not " +
                     std::to_string(values->size()));
  }
  return *values;
}

bool IsName(std::string_view text) { return !text.empty() && std::isalpha(static_cast<unsigned char>(text[0])); }

std::vector<double> Speech(const Arguments& arguments, const BandProcedure& procedure) {
  const std::string text = arguments.Text("--speech").value_or("normal");
  if (!IsName(text)) return BandValues(arguments, "--speech", "dB", procedure);
  const std::optional<sii::VocalEffort> effort = sii::VocalEffortNamed(text);
  if (!effort) throw UsageError("--speech takes normal, raised, loud, shout or levels, not '" + text + "'");
  const auto standard = procedure.StandardSpeech(*effort);
  return {standard.begin(), standard.end()};
}

std::vector<double> Thresholds(const Arguments& arguments, const BandProcedure& procedure) {
  std::vector<double> thresholds = BandValues(arguments, "--threshold", "dB HL", procedure);
  for (double threshold : thresholds) {
    if (threshold < fitting::LowestThresholdDbHl || threshold > fitting::HighestThresholdDbHl) {
      char text[96];
      std::snprintf(text, sizeof text, "--threshold takes thresholds of %g to %g dB HL, not %g",
                    fitting::LowestThresholdDbHl, fitting::HighestThresholdDbHl, threshold);
      throw UsageError(text);
    }
  }
  return thresholds;
}

std::vector<double> Importance(const Arguments& arguments, const BandProcedure& procedure) {
  const std::optional<std::string> text = arguments.Text("--importance");
  if (!text) return {};
  if (IsName(*text)) {
    const auto named = sii::NamedImportance(procedure.method, *text);
    if (!named) {
      throw UsageError("--importance takes " + sii::ImportanceNames(procedure.method) + " with the " +
                       std::string(procedure.name) + " method, or weights, not '" + *text + "'");
    }
    return {named->begin(), named->end()};
  }
  std::vector<double> weights = BandValues(arguments, "--importance", "weight", procedure);
  for (double weight : weights) {
    if (weight < 0.0) throw UsageError("--importance takes weights of 0 or more, not " + std::to_string(weight));
  }
  const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
  if (std::abs(sum - 1.0) > ImportanceSumTolerance) {
    char message[80];
    std::snprintf(message, sizeof message, "--importance takes weights that add up to 1, not %g", sum);
    throw UsageError(message);
  }
  return weights;
}

// A level for JSON: null for silence.
nlohmann::ordered_json Level(double db) {
  return std::isfinite(db) ? nlohmann::ordered_json(db) : nlohmann::ordered_json(nullptr);
}

void PrintJson(const sii::IndexResult& result, const BandProcedure& procedure, std::ostream& out) {
  nlohmann::ordered_json bands = nlohmann::ordered_json::array();
  for (const sii::BandAudibility& band : result.bands) {
    bands.push_back({{"frequency_hz", band.frequencyHz},
                     {"importance", band.importance},
                     {"speech_db", Level(band.speechDb)},
                     {"disturbance_db", Level(band.disturbanceDb)},
                     {"level_distortion", band.levelDistortion},
                     {"audibility", band.audibility}});
  }
  const nlohmann::ordered_json report = {{"sii", result.sii}, {"method", procedure.name}, {"bands", bands}};
  out << report.dump(2) << '\n';
}

void RunSii(const Arguments& arguments) {
  const std::string methodName =
      arguments.Choice("--method", {"third-octave", "octave", "critical-band"}).value_or("third-octave");
  const std::string format = arguments.Choice("--format", {"text", "json"}).value_or("text");
  const BandProcedure& procedure = sii::ProcedureOf(*sii::MethodNamed(methodName));
  sii::ListeningCondition condition;
  condition.method = procedure.method;
  condition.speechDb = Speech(arguments, procedure);
  condition.noiseDb = BandValues(arguments, "--noise", "dB", procedure);
  condition.thresholdDbHl = Thresholds(arguments, procedure);
  condition.importance = Importance(arguments, procedure);
  const sii::IndexResult result = sii::SpeechIntelligibilityIndex(condition);
  if (format == "json") {
    PrintJson(result, procedure, std::cout);
  } else {
    char line[32];
    std::snprintf(line, sizeof line, "SII %.3f\n", result.sii);
    std::cout << line;
  }
}

}  // namespace

CommandSpec SiiCommand() {
  return {
      .name = "sii",
      .synopsis = "[--method third-octave|octave|critical-band]\n"
                  "    [--speech normal|raised|loud|shout|L1,...,Ln] [--noise L1,...,Ln]\n"
                  "    [--threshold T1,...,Tn] [--importance NAME|W1,...,Wn] [--format text|json]",
      .summary = "compute the Speech Intelligibility Index (ANSI S3.5-1997)",
      .description =
          "Computes the Speech Intelligibility Index by ANSI S3.5-1997, Section 4:\n"
          "self-speech masking, spread of masking, the reference internal noise\n"
          "raised by the thresholds, and the level distortion factor. Methods:\n"
          "third-octave (18 bands, 160 to 8000 Hz; the default), octave (6 bands,\n"
          "250 to 8000 Hz), critical-band (21 bands, 150 to 8500 Hz). Every list\n"
          "gives one value per band of the method, lowest band first. Levels are\n"
          "equivalent spectrum levels in dB per hertz in the free field at the\n"
          "listener's position; --speech names one of the standard speech spectra\n"
          "(overall 62.35, 68.34, 74.85 and 82.30 dB SPL; normal by default).\n"
          "Without --noise there is no noise (-50 dB in every band); without\n"
          "--threshold the thresholds are 0 dB HL. --importance names a\n"
          "band-importance function: average (average speech, the default) or,\n"
          "with third-octave, nonsense-syllables, cid-22, nu6, drt, short-passages\n"
          "or spin; or gives weights adding up to 1. Prints `SII 0.445`; json gives\n"
          "the index and, per band, its importance, audibility and the levels\n"
          "that made it.\n",
      .options = {{"--method", "METHOD", "third-octave (default), octave or critical-band"},
                  {"--speech", "SPEECH", "normal (default), raised, loud, shout, or levels in dB"},
                  {"--noise", "L,...", "noise spectrum levels in dB (default: none)"},
                  {"--threshold", "T,...", "hearing thresholds in dB HL (default 0)"},
                  {"--importance", "NAME|W,...", "band-importance function or weights (default average)"},
                  {"--format", "FORMAT", "text (the default) or json"}},
      .minArguments = 0,
      .maxArguments = 0,
      .run = RunSii,
  };
}

}  // namespace varnholt::cli
