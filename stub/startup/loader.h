// The loader: the few functions that run before the program's code is
// inflated into place (the entry point, the inflater and what it calls: the
// heap and the C runtime functions zlib needs). The linker script keeps them
// in the stored part of the executable; everything else is packed after the
// link (tools/stub_pack.py), which fails the build when loader code refers to
// anything in the packed part. Loader code therefore uses no string literals
// or constant tables and calls only other loader functions, zlib and Windows.
#pragma once

#if defined(TARNWICK_STUB) && defined(_WIN32)
// noclone: a specialised copy made by the optimiser would land in the packed part.
#define TW_LOADER __attribute__((section(".ldr"), noclone))
#define TW_LOADER_DATA __attribute__((section(".ldr$data")))
#else
#define TW_LOADER
#define TW_LOADER_DATA
#endif

// The program proper, in the packed part: never returns.
extern "C" __attribute__((noinline, noreturn)) void StartProgram();
