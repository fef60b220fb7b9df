// Command codes of the DSP program.
#pragma once

#include <cstdint>

namespace varnholt {

inline constexpr std::int32_t CmdProgram = 100;
inline constexpr std::int32_t CmdMute = 101;
inline constexpr std::int32_t CmdUnityGain = 102;
inline constexpr std::int32_t CmdReadGains = 200;
inline constexpr std::int32_t CmdReadTxFunction = 201;
inline constexpr std::int32_t CmdReadTxInUse = 202;
inline constexpr std::int32_t CmdReadKnees = 203;
inline constexpr std::int32_t CmdReadInputMagnitudes = 204;
inline constexpr std::int32_t CmdReadAttackRelease = 205;

inline constexpr int ParamBlockWords = 98;
inline constexpr int ReplyBufferWords = 10000;

}  // namespace varnholt
