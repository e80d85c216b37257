#pragma once

// The move routes of an event command (none, or one for the movement commands), kept packed in
// one heap block in a form close to the file's: a route of a few steps takes a few dozen bytes
// instead of a route record and a vector of step records with a vector and a string each.
// Routes are unpacked into a MoveRoute when read; commands read them only when they run.

#include <cstddef>
#include <cstdint>

#include "data/events/move_route.h"
#include "data/storage/thin_list.h"

class RouteList {
  public:
    using value_type = MoveRoute;
    using size_type = size_t;

    size_t size() const;
    bool empty() const { return bytes_.empty(); }
    MoveRoute operator[](size_t index) const;
    // Throws std::out_of_range past the end.
    MoveRoute at(size_t index) const;
    MoveRoute front() const { return (*this)[0]; }

    void clear() { bytes_.clear(); }
    void push_back(const MoveRoute& route);

    friend bool operator==(const RouteList& a, const RouteList& b) { return a.bytes_ == b.bytes_; }

  private:
    // A route count, then each route: the six setting bytes, the step count, and per step the
    // code, the integer count, the integers, the text length and the text. Counts and lengths
    // take one byte below 128 and more above.
    ThinList<uint8_t> bytes_;
};
