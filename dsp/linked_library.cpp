// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/linked_library.h"

#include "board/include/varnholt_dsp.h"

namespace varnholt {

LibraryFunctions LinkedLibrary() {
  return LibraryFunctions{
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
