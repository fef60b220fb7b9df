// SPDX-License-Identifier: GPL-3.0-or-later
/* The DSP interface library: seven C functions, every argument and result
   32 bits wide (a signed integer) or an address. */
#ifndef VARNHOLT_DSP_H
#define VARNHOLT_DSP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VARNHOLT_EXPORT __attribute__((visibility("default")))

/* The results of VH_Initialize, VH_Close, VH_DSPFuncTx, VH_PutIntArray and
   VH_GetIntArray. A board started afresh since the last call (the board
   server was lost and the library reached a new one: it holds no parameter
   block the caller sent before) is said once, by the next call that is done. */
enum {
  VH_DONE = 0,
  VH_DONE_ON_NEW_BOARD = 1,
  VH_FAILED = -1,  /* the board has no DSP program file loaded, or the library
                      cannot work (the process is exiting, the embedded board
                      module is missing) */
  VH_NO_BOARD = -2 /* no board answered */
};

/* Length-prefixed path of the DSP program file: length byte, then that many
   8-bit characters, no terminator. */
VARNHOLT_EXPORT int32_t VH_Initialize(const unsigned char* lengthPrefixedPath);
VARNHOLT_EXPORT int32_t VH_Close(void);
/* Zero-terminated 8-bit version text, owned by the library. */
VARNHOLT_EXPORT const char* VH_DLLVer(void);
VARNHOLT_EXPORT int32_t VH_DSPFuncTx(int32_t code, int32_t payloadBytes);
/* Size in bytes of the reply to the last command sent with that code. */
VARNHOLT_EXPORT int32_t VH_DSPFuncRx(int32_t code);
VARNHOLT_EXPORT int32_t VH_PutIntArray(const int32_t* words, int32_t count);
VARNHOLT_EXPORT int32_t VH_GetIntArray(int32_t* buffer, int32_t count);

#ifdef __cplusplus
}
#endif

#endif
