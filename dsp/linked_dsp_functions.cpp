// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/include/varnholt_dsp.h"
#include "dsp/dsp_functions.h"

namespace varnholt {

DspFunctions LinkedDspFunctions() {
  return DspFunctions{
      .initialize = &VH_Initialize,
      .close = &VH_Close,
      .dllVersion = &VH_DLLVer,
      .dspFuncTx = &VH_DSPFuncTx,
      .dspFuncRx = &VH_DSPFuncRx,
      .putIntArray = &VH_PutIntArray,
      .getIntArray = &VH_GetIntArray,
  };
}

}  // namespace varnholt
