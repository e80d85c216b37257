#pragma once

// The interface between the kit and the TIFF module: a shared module of its own
// (pelta-tiff.so, next to the player) that holds the only code linking the TIFF library, so that
// a start of the player maps none of it (with the codecs it brings, half a dozen libraries)
// until a game reads its first TIFF image.
//
// Plain C types only: the module is found and loaded at run time (kit/system/module_loader.h),
// and nothing of either side's C++ objects crosses. The module offers one symbol,
// PELTA_TIFF_MODULE_ENTRY, a function that hands out the table below for the version asked for
// (null for a version it does not know).

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELTA_TIFF_MODULE_VERSION 1u

// Where a picture is written: asked once its size is known, it hands out width x height words
// (null refuses: too large, or no memory).
typedef uint32_t* (*PeltaTiffAllocate)(void* user, int32_t width, int32_t height,
                                       int32_t has_alpha);

typedef struct PeltaTiffModuleFunctions {
    uint32_t version;
    // Decodes the TIFF file held in `bytes` into the words `allocate` hands out: premultiplied
    // a8r8g8b8, rows packed, alpha 255 without an alpha channel. 1, or 0 when the bytes hold no
    // image it can read whole (damaged, truncated, or refused by `allocate`).
    int (*decode)(const uint8_t* bytes, size_t size, PeltaTiffAllocate allocate, void* user);
} PeltaTiffModuleFunctions;

typedef const PeltaTiffModuleFunctions* (*PeltaTiffModuleEntry)(uint32_t version);

#define PELTA_TIFF_MODULE_ENTRY "pelta_tiff_module_functions"

#ifdef __cplusplus
}
#endif
