#pragma once

// The heap of the main thread in transparent huge pages.
//
// Loading a big game or a big save touches tens to hundreds of megabytes of fresh heap. Each
// first touch of a 4 KiB page is a page fault, which on virtual machines costs tens of
// microseconds: a loaded table of a million rows spends most of its load in faults. In 2 MiB
// pages the same memory takes a few hundred times fewer faults. The allocator is asked to serve
// large blocks from the heap and to keep what is freed there, and a reserve at the heap's top is
// marked for huge pages, so the game's data grow into it.

#include <cstddef>

namespace kit {

// Reserves `reserve_bytes` of address space at the top of the heap for huge pages (nothing is
// touched until used). Harmless where huge pages are off or the reserve cannot be had.
void BackHeapWithHugePages(size_t reserve_bytes);

}  // namespace kit
