// SPDX-License-Identifier: GPL-3.0-or-later
// Marks a function to be built twice, for the baseline x86-64 and for
// processors with AVX2 and FMA (x86-64-v3), the version that suits the
// processor chosen when the program loads. Elsewhere it builds once.
#pragma once

#if defined(__x86_64__)
#define VARNHOLT_PROCESSOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define VARNHOLT_PROCESSOR_CLONES
#endif
