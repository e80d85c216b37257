#pragma once

// How one key or button reads at successive reads of the input, from the presses and releases
// that arrive between them. Each read shows at most one change against the read before, in the
// order the changes came:
//   - a press and its release between two reads show as down at the next read and up at the one
//     after (a tap shorter than a frame is never lost);
//   - a key down at one read, released and pressed again before the next, shows up at the next
//     read and down at the one after (the second press is never merged into one long hold).
// Changes not yet shown wait for later reads, at most kMostWaiting of them (two taps, besides
// the release of a key down at the last read); past that a tap that waits is dropped, so that a
// burst of taps cannot keep the key's reads behind the key for long.

#include <cstdint>

namespace kit {

class PressQueue {
  public:
    static constexpr uint8_t kMostWaiting = 5;

    // The key went down (or up). A change to the state it already has is none: a repeated press
    // (the system's auto-repeat) counts for nothing.
    void Set(bool down) {
        if (down == Newest()) return;
        ++waiting_;
        if (waiting_ > kMostWaiting) waiting_ -= 2;
    }
    // Whether the next read sees the key down.
    bool Shown() const { return waiting_ > 0 ? !read_ : read_; }
    // A read took Shown(): the change it showed is used up.
    void Read() {
        if (waiting_ == 0) return;
        read_ = !read_;
        --waiting_;
    }
    // The state the last change left (the key as it is now).
    bool Newest() const { return (waiting_ % 2 == 1) ? !read_ : read_; }
    // No change waits: every read shows what the last one showed.
    bool Settled() const { return waiting_ == 0; }
    // Up, with nothing waiting (a pad taken away).
    void Clear() {
        read_ = false;
        waiting_ = 0;
    }

  private:
    bool read_ = false;  // as the last read saw it
    uint8_t waiting_ = 0;
};

}  // namespace kit
