// SPDX-License-Identifier: GPL-3.0-or-later
#include "sii/band_procedures.h"

#include <cstddef>

namespace varnholt::sii {

namespace {

// One-third octave band procedure (Table 3).
constexpr double ThirdCentre[] = {160,  200,  250,  315,  400,  500,  630,  800,  1000,
                                  1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000};
constexpr double ThirdLower[] = {141,  178,  224,  282,  355,  447,  562,  708,  891,
                                 1122, 1413, 1778, 2239, 2818, 3548, 4467, 5623, 7079};
constexpr double ThirdUpper[] = {178,  224,  282,  355,  447,  562,  708,  891,  1122,
                                 1413, 1778, 2239, 2818, 3548, 4467, 5623, 7079, 8913};
constexpr double ThirdInternalNoise[] = {0.6,   -1.7,  -3.9,  -6.1,  -8.2,  -9.7,  -10.8, -11.9, -12.5,
                                         -13.5, -15.4, -17.7, -21.2, -24.2, -25.9, -23.6, -15.8, -7.1};
constexpr double ThirdNormal[] = {32.41, 34.48, 34.75, 33.98, 34.59, 34.27, 32.06, 28.30, 25.01,
                                  23.00, 20.15, 17.32, 13.18, 11.55, 9.33,  5.31,  2.59,  1.13};
constexpr double ThirdRaised[] = {33.81, 33.92, 38.98, 38.57, 39.11, 40.15, 38.78, 36.37, 33.86,
                                  31.89, 28.58, 25.32, 22.35, 20.15, 16.78, 11.47, 7.67,  5.07};
constexpr double ThirdLoud[] = {35.29, 37.76, 41.55, 43.78, 43.30, 44.85, 45.55, 44.05, 42.16,
                                40.53, 37.70, 34.39, 30.98, 28.21, 25.41, 18.35, 13.87, 11.39};
constexpr double ThirdShout[] = {30.77, 36.65, 42.50, 46.51, 47.40, 49.24, 51.21, 51.44, 51.31,
                                 49.63, 47.65, 44.32, 40.80, 38.13, 34.41, 28.24, 23.45, 20.72};
constexpr double ThirdImportance[] = {0.0083, 0.0095, 0.0150, 0.0289, 0.0440, 0.0578, 0.0653, 0.0711, 0.0818,
                                      0.0844, 0.0882, 0.0898, 0.0868, 0.0844, 0.0771, 0.0527, 0.0364, 0.0185};
constexpr double ThirdFreeFieldToEardrum[] = {0.0, 0.5, 1.0,  1.4,  1.5,  1.8,  2.4,  3.1,  2.6,
                                              3.0, 6.1, 12.0, 16.8, 15.0, 14.3, 10.7, 6.4,  1.8};

// Octave band procedure (Table 4).
constexpr double OctaveCentre[] = {250, 500, 1000, 2000, 4000, 8000};
constexpr double OctaveLower[] = {177, 355, 710, 1420, 2840, 5680};
constexpr double OctaveUpper[] = {355, 710, 1420, 2840, 5680, 11360};
constexpr double OctaveInternalNoise[] = {-3.9, -9.7, -12.5, -17.7, -25.9, -7.1};
constexpr double OctaveNormal[] = {34.75, 34.27, 25.01, 17.32, 9.33, 1.13};
constexpr double OctaveRaised[] = {38.98, 40.15, 33.86, 25.32, 16.78, 5.07};
constexpr double OctaveLoud[] = {41.55, 44.85, 42.16, 34.39, 25.41, 11.39};
constexpr double OctaveShout[] = {42.50, 49.24, 51.31, 44.32, 34.41, 20.72};
constexpr double OctaveImportance[] = {0.0617, 0.1671, 0.2373, 0.2648, 0.2142, 0.0549};

// Critical band procedure (Table 1).
constexpr double CriticalCentre[] = {150,  250,  350,  450,  570,  700,  840,  1000, 1170, 1370, 1600,
                                     1850, 2150, 2500, 2900, 3400, 4000, 4800, 5800, 7000, 8500};
constexpr double CriticalLower[] = {100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270, 1480,
                                    1720, 2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700};
constexpr double CriticalUpper[] = {200,  300,  400,  510,  630,  770,  920,  1080, 1270, 1480, 1720,
                                    2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500};
constexpr double CriticalInternalNoise[] = {1.5,   -3.9,  -7.2,  -8.9,  -10.3, -11.4, -12.0,
                                            -12.5, -13.2, -14.0, -15.4, -16.9, -18.8, -21.2,
                                            -23.2, -24.9, -25.9, -24.2, -19.0, -11.7, -6.0};
constexpr double CriticalNormal[] = {31.44, 34.75, 34.14, 34.58, 33.17, 30.64, 27.59, 25.01, 23.52, 22.28, 20.15,
                                     18.29, 16.37, 13.80, 12.21, 11.09, 9.33,  5.84,  3.47,  1.78,  -0.14};
constexpr double CriticalRaised[] = {34.06, 38.98, 38.62, 39.84, 39.44, 37.99, 35.85, 33.86, 32.56, 30.91, 28.58,
                                     26.37, 24.34, 22.35, 21.04, 19.56, 16.78, 12.14, 9.04,  6.36,  3.44};
constexpr double CriticalLoud[] = {34.21, 41.55, 43.68, 44.08, 45.34, 45.22, 43.60, 42.16, 41.07, 39.68, 37.70,
                                   35.62, 33.17, 30.98, 29.01, 27.71, 25.41, 19.20, 15.37, 12.61, 9.62};
constexpr double CriticalShout[] = {28.69, 42.50, 47.14, 48.46, 50.17, 51.68, 51.43, 51.31, 49.40, 49.03, 47.65,
                                    45.47, 43.13, 40.80, 39.15, 37.30, 34.41, 29.01, 25.17, 22.08, 18.76};
constexpr double CriticalImportance[] = {0.0103, 0.0261, 0.0419, 0.0577, 0.0577, 0.0577, 0.0577,
                                         0.0577, 0.0577, 0.0577, 0.0577, 0.0577, 0.0577, 0.0577,
                                         0.0577, 0.0577, 0.0577, 0.0460, 0.0343, 0.0226, 0.0110};

const BandProcedure ThirdOctave{Method::ThirdOctave,
                                "third-octave",
                                ThirdCentre,
                                ThirdLower,
                                ThirdUpper,
                                ThirdInternalNoise,
                                {ThirdNormal, ThirdRaised, ThirdLoud, ThirdShout},
                                ThirdImportance};
const BandProcedure Octave{Method::Octave,
                           "octave",
                           OctaveCentre,
                           OctaveLower,
                           OctaveUpper,
                           OctaveInternalNoise,
                           {OctaveNormal, OctaveRaised, OctaveLoud, OctaveShout},
                           OctaveImportance};
const BandProcedure CriticalBand{Method::CriticalBand,
                                 "critical-band",
                                 CriticalCentre,
                                 CriticalLower,
                                 CriticalUpper,
                                 CriticalInternalNoise,
                                 {CriticalNormal, CriticalRaised, CriticalLoud, CriticalShout},
                                 CriticalImportance};

constexpr std::string_view EffortNames[] = {"normal", "raised", "loud", "shout"};

}  // namespace

const BandProcedure& ProcedureOf(Method method) {
  switch (method) {
    case Method::Octave: return Octave;
    case Method::CriticalBand: return CriticalBand;
    case Method::ThirdOctave: break;
  }
  return ThirdOctave;
}

std::optional<Method> MethodNamed(std::string_view name) {
  for (Method method : {Method::ThirdOctave, Method::Octave, Method::CriticalBand}) {
    if (ProcedureOf(method).name == name) return method;
  }
  return std::nullopt;
}

std::optional<VocalEffort> VocalEffortNamed(std::string_view name) {
  for (VocalEffort effort : VocalEfforts) {
    if (VocalEffortName(effort) == name) return effort;
  }
  return std::nullopt;
}

std::string_view VocalEffortName(VocalEffort effort) { return EffortNames[static_cast<std::size_t>(effort)]; }

std::span<const double> ThirdOctaveFreeFieldToEardrumDb() { return ThirdFreeFieldToEardrum; }

}  // namespace varnholt::sii
