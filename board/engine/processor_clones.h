// SPDX-License-Identifier: GPL-3.0-or-later
// Marks a function to be built twice, for the baseline x86-64 and for
// processors with AVX2 and FMA (x86-64-v3), the version that suits the
// processor chosen when the program loads. Elsewhere it builds once.
//
// A function whose versions differ in their code (the width of a vector,
// say) is written once per processor instead, under the same name, each
// marked with the processor it is for (the one for any processor first);
// the program loads the one that suits. Only calls from the file that
// defines them choose: such functions are kept to that file, behind a
// function of their own name.
#pragma once

#if defined(__x86_64__)
#define VARNHOLT_PROCESSOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#define VARNHOLT_PROCESSOR_VERSIONS 1
#define VARNHOLT_FOR_ANY_PROCESSOR __attribute__((target("default")))
#define VARNHOLT_FOR_AVX2 __attribute__((target("arch=x86-64-v3")))
#define VARNHOLT_FOR_AVX512 __attribute__((target("arch=x86-64-v4")))
#else
#define VARNHOLT_PROCESSOR_CLONES
#define VARNHOLT_PROCESSOR_VERSIONS 0
#endif
