#pragma once

// The heap while a game starts. A start reads the whole game into records made on the heap,
// megabytes of fresh pages, and the first touch of a fresh page is dear on some machines (a
// virtual machine that shadows the page tables pays an exit per page). While a StartHeap lives,
// the heap grows in steps of 64 MiB advised for huge pages, so that those records touch one
// page per 2 MiB where the system allows it. What the records hold is the same either way.
//
// Requests under 32 MiB come from the heap from then on (glibc maps those from 128 KiB up until
// its sliding threshold has risen, and 32 MiB is where that threshold stops): a record of a few
// megabytes lies in the advised heap too, and a large buffer freed after the start is kept for
// the next one instead of being mapped afresh. When the StartHeap ends the heap grows and trims
// with glibc's ordinary pad of 128 KiB again, so memory freed later is given back as before.
// Under another allocator (a sanitizer's) nothing is advised.

namespace kit {

class StartHeap {
  public:
    StartHeap();
    ~StartHeap();
    StartHeap(const StartHeap&) = delete;
    StartHeap& operator=(const StartHeap&) = delete;
};

}  // namespace kit
