#pragma once

// The move routes of an event command (none, or one for the movement commands), packed in a form
// close to the file's: a route of a few steps takes a few dozen bytes instead of a route record
// and a vector of step records with a vector and a string each. RouteList builds and holds them;
// an event command keeps the bytes beside its other rarely filled tables and reads them through a
// RouteView. Routes are unpacked into a MoveRoute when read; commands read them only when they
// run.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/events/move_route.h"
#include "data/storage/thin_list.h"

// Packed routes read where they lie (a RouteList's bytes, or an event command's).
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

class RouteList {
  public:
    using value_type = MoveRoute;
    using size_type = size_t;

    size_t size() const { return View().size(); }
    bool empty() const { return bytes_.empty(); }
    MoveRoute operator[](size_t index) const { return View()[index]; }
    // Throws std::out_of_range past the end.
    MoveRoute at(size_t index) const { return View().at(index); }
    MoveRoute front() const { return (*this)[0]; }
    RouteView View() const { return RouteView({bytes_.data(), bytes_.size()}); }

    void clear() { bytes_.clear(); }
    void push_back(const MoveRoute& route);
    // The bytes of a list that holds just `route`.
    static std::vector<uint8_t> PackedRoute(const MoveRoute& route);

    friend bool operator==(const RouteList& a, const RouteList& b) { return a.bytes_ == b.bytes_; }

  private:
    // A route count, then each route: the six setting bytes, the step count, and per step the
    // code, the integer count, the integers, the text length and the text. Counts and lengths
    // take one byte below 128 and more above.
    ThinList<uint8_t> bytes_;
};
