/*
 * Packs move routes into one byte vector and unpacks them on demand: PutRoute and TakeRoute write
 * and read the same field order, and counts and lengths use a variable-length form of 7 bits per
 * byte. A RouteView holds a span over those bytes, reads the leading route count for size(), and
 * decodes routes one after another from the start to reach the one asked for.
 */
#include "data/storage/route_list.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

void PutCount(std::vector<uint8_t>& out, size_t value) {
    // Low 7 bits first, with the top bit set while more follow: 300 becomes 0xAC, then 0x02.
    while (value >= 0x80) {
        out.push_back(uint8_t(value | 0x80));
        value >>= 7;
    }
    out.push_back(uint8_t(value));
}

// Reads what PutCount wrote; the block was written by this file, so it is never cut short.
size_t TakeCount(const uint8_t*& at) {
    size_t value = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = *at++;
        value |= size_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return value;
    }
}

MoveRoute TakeRoute(const uint8_t*& at) {
    MoveRoute route;
    route.MoveType = *at++;
    route.AnimationSpeed = *at++;
    route.Speed = *at++;
    route.Frequency = *at++;
    route.Flags = *at++;
    route.RouteOptions = *at++;
    route.Commands.resize(TakeCount(at));
    for (RouteCommand& command : route.Commands) {
        command.Code = *at++;
        command.IntArgs.resize(TakeCount(at));
        if (!command.IntArgs.empty()) {
            // Integers are copied as raw 4-byte values in the machine's byte order, as PutRoute
            // wrote them.
            std::memcpy(command.IntArgs.data(), at, command.IntArgs.size() * 4);
            at += command.IntArgs.size() * 4;
        }
        const size_t length = TakeCount(at);
        command.Text.assign(reinterpret_cast<const char*>(at), length);
        at += length;
    }
    return route;
}

void PutRoute(std::vector<uint8_t>& out, const MoveRoute& route) {
    out.insert(out.end(), {route.MoveType, route.AnimationSpeed, route.Speed, route.Frequency,
                           route.Flags, route.RouteOptions});
    PutCount(out, route.Commands.size());
    for (const RouteCommand& command : route.Commands) {
        out.push_back(command.Code);
        PutCount(out, command.IntArgs.size());
        const size_t start = out.size();
        // Room for the integers is made first and filled by memcpy; a command with none adds no
        // bytes.
        out.resize(start + command.IntArgs.size() * 4);
        if (!command.IntArgs.empty()) {
            std::memcpy(out.data() + start, command.IntArgs.data(), command.IntArgs.size() * 4);
        }
        PutCount(out, command.Text.size());
        out.insert(out.end(), command.Text.begin(), command.Text.end());
    }
}

}  // namespace

size_t RouteView::size() const {
    if (bytes_.empty()) return 0;
    const uint8_t* at = bytes_.data();
    return TakeCount(at);
}

MoveRoute RouteView::operator[](size_t index) const {
    const uint8_t* at = bytes_.data();
    TakeCount(at);
    MoveRoute route = TakeRoute(at);
    // Each route before `index` is decoded in turn, so reaching a route costs all the routes ahead
    // of it; nothing checks `index` here (at does).
    for (size_t i = 0; i < index; ++i) route = TakeRoute(at);
    return route;
}

MoveRoute RouteView::at(size_t index) const {
    if (index >= size()) throw std::out_of_range("RouteView::at");
    return (*this)[index];
}

std::vector<uint8_t> PackRoutes(std::span<const MoveRoute> routes) {
    std::vector<uint8_t> out;
    PutCount(out, routes.size());
    for (const MoveRoute& route : routes) PutRoute(out, route);
    return out;
}
