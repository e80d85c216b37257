#pragma once

// The move routes of an event command (none, or one for the movement commands), packed in a form
// close to the file's: a route of a few steps takes a few dozen bytes instead of a route record
// and a vector of step records with a vector and a string each. PackRoutes packs them; an event
// command keeps the bytes beside its other rarely filled tables and reads them through a
// RouteView. Routes are unpacked into a MoveRoute when read; commands read them only when they
// run.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/events/move_route.h"

// Packed routes read where they lie.
class RouteView {
  public:
    RouteView() = default;
    explicit RouteView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t size() const;
    bool empty() const { return bytes_.empty(); }
    MoveRoute operator[](size_t index) const;
    // Throws std::out_of_range past the end.
    MoveRoute at(size_t index) const;
    MoveRoute front() const { return (*this)[0]; }
    std::span<const uint8_t> Bytes() const { return bytes_; }

  private:
    std::span<const uint8_t> bytes_;
};

// The bytes that `routes` pack into, as a RouteView reads them: a route count, then each route:
// the six setting bytes, the step count, and per step the code, the integer count, the integers,
// the text length and the text. Counts and lengths take one byte below 128 and more above.
std::vector<uint8_t> PackRoutes(std::span<const MoveRoute> routes);
