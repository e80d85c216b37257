#pragma once

// Map, common-event and tile-set files of many records in their smallest form, written byte by
// byte: the JSON descriptions gamebuild's writers take would cost far more than the files for a
// million records.

#include <cstdint>
#include <string>
#include <vector>

#include "scramble_writer.h"

namespace test_support {

// Little-endian items as the data files store them.
struct DataBytes {
    std::vector<uint8_t> bytes;
    void Byte(uint8_t value) { bytes.push_back(value); }
    void Int(int32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    }
    // A text: its length with the closing NUL, then its bytes and the NUL.
    void Text(const std::string& text) {
        Int(int32_t(text.size() + 1));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    // A text stored with the length 0, the smallest form.
    void NoText() { Int(0); }
};

// The body of a map without tile data, up to its events: `events` is the event count it states.
inline DataBytes MapBodyHead(int32_t events) {
    DataBytes body;
    body.Int(0);
    body.Byte('f');
    body.Text("Map");
    for (const int32_t value : {0, 20, 15, events, -1}) body.Int(value);
    return body;
}

// A whole map file of the plain form around `body`, whose events have been added.
inline std::string MapFileOf(DataBytes body) {
    body.Byte(0x66);
    const std::vector<uint8_t> file =
        gamebuild::BuildDataFile(gamebuild::MapHeader(), body.bytes, gamebuild::ContainerOptions{});
    return std::string(file.begin(), file.end());
}

// A map of `events` events without pages, with ids from 0 on: the smallest form, 30 bytes, with
// no name, or 35 bytes and the bytes of `name`.
inline std::string MapOfEventsWithoutPages(int32_t events, const std::string& name = "") {
    DataBytes body = MapBodyHead(events);
    body.bytes.reserve(body.bytes.size() + size_t(events) * (35 + name.size()) + 1);
    for (int32_t e = 0; e < events; ++e) {
        body.Byte(0x6F);
        body.Int(0);
        body.Int(e);
        if (name.empty()) {
            body.NoText();
        } else {
            body.Text(name);
        }
        for (const int32_t value : {e % 20, e / 20 % 15, 0, 0}) body.Int(value);
        body.Byte(0x70);
    }
    return MapFileOf(std::move(body));
}

// A page's opening marker and its settings without a graphic, up to its route: what the smallest
// pages share.
inline void PageHeadWithoutGraphic(DataBytes& body) {
    body.Byte(0x79);
    body.Int(-1);
    body.NoText();
    for (const uint8_t value : {2, 1, 255, 0, 0, 0x20, 0x20, 0x20, 0x20}) body.Byte(value);
    for (int k = 0; k < 8; ++k) body.Int(0);
    for (const uint8_t value : {3, 3, 3, 0, 3, 2}) body.Byte(value);
}

// A map of `events` events (ids from 0 on) of `pages` pages each in the smallest form: no
// graphic, no route, an empty command list, no extra bytes (69 bytes a page).
inline std::string MapOfSmallestPages(int32_t events, int32_t pages) {
    DataBytes body = MapBodyHead(events);
    body.bytes.reserve(body.bytes.size() + size_t(events) * (30 + size_t(pages) * 69) + 1);
    for (int32_t e = 0; e < events; ++e) {
        body.Byte(0x6F);
        for (const int32_t value : {0, e}) body.Int(value);
        body.NoText();
        for (const int32_t value : {0, 0, pages, 0}) body.Int(value);
        for (int32_t p = 0; p < pages; ++p) {
            PageHeadWithoutGraphic(body);
            body.Int(0);  // route
            body.Int(0);  // commands
            body.Int(0);  // extra bytes
            body.Byte(0x7A);
        }
        body.Byte(0x70);
    }
    return MapFileOf(std::move(body));
}

// A map of one event of `pages` pages of the smallest form but for their lists: each page's route
// holds `route_commands` route commands of the smallest form (3 bytes: code, no integers, no
// text) and its command list `commands` commands of the smallest form (4 bytes: no integers, no
// texts, no route).
inline std::string MapOfSmallestCommands(int32_t pages, int32_t route_commands, int32_t commands) {
    DataBytes body = MapBodyHead(1);
    body.bytes.reserve(body.bytes.size() + 30 +
                       size_t(pages) * (69 + size_t(route_commands) * 3 + size_t(commands) * 4));
    body.Byte(0x6F);
    for (const int32_t value : {0, 0}) body.Int(value);
    body.NoText();
    for (const int32_t value : {0, 0, pages, 0}) body.Int(value);
    for (int32_t p = 0; p < pages; ++p) {
        PageHeadWithoutGraphic(body);
        body.Int(route_commands);
        for (int32_t c = 0; c < route_commands; ++c) {
            for (const uint8_t value : {uint8_t(c % 40), uint8_t(0), uint8_t(0)}) body.Byte(value);
        }
        body.Int(commands);
        body.bytes.resize(body.bytes.size() + size_t(commands) * 4, 0);
        body.Int(0);  // extra bytes
        body.Byte(0x7A);
    }
    body.Byte(0x70);
    return MapFileOf(std::move(body));
}

// A "CommonEvent.dat" of `events` records of the smallest form (29 bytes), or, with
// `own_settings`, of the smallest form whose settings differ from the defaults (34 bytes: one
// extra byte of 1 and the note it brings).
inline std::string CommonEventsOfSmallestRecords(int32_t events, bool own_settings) {
    DataBytes body;
    body.Byte(0x90);
    body.Int(events);
    body.bytes.reserve(body.bytes.size() + size_t(events) * 34 + 1);
    for (int32_t e = 0; e < events; ++e) {
        body.Byte(1);
        body.Int(e);
        body.Byte(0);
        body.Int(2000000);
        body.Int(0);
        body.Byte(0);
        body.Byte(0);
        body.NoText();  // name
        body.Int(0);    // commands
        body.Int(own_settings ? 1 : 0);
        if (own_settings) {
            body.Byte(1);
            body.NoText();  // note
        }
        body.Byte(0x8E);
    }
    body.Byte(0x90);
    const std::vector<uint8_t> file = gamebuild::BuildDataFile(
        gamebuild::CommonEventHeader(), body.bytes, gamebuild::ContainerOptions{});
    return std::string(file.begin(), file.end());
}

// A "TileSetData.dat" of the first format with `tilesets` records of the smallest form (45
// bytes: nine empty texts, the check byte and two empty lists).
inline std::string TilesetsOfSmallestRecords(int32_t tilesets) {
    DataBytes body;
    body.Byte(0xCF);
    body.Int(tilesets);
    body.bytes.reserve(body.bytes.size() + size_t(tilesets) * 45 + 1);
    for (int32_t t = 0; t < tilesets; ++t) {
        for (int i = 0; i < 9; ++i) body.NoText();
        body.Byte(255);
        body.Int(0);
        body.Int(0);
    }
    body.Byte(0xCF);
    const std::vector<uint8_t> file = gamebuild::BuildDataFile(
        gamebuild::TilesetHeader(), body.bytes, gamebuild::ContainerOptions{});
    return std::string(file.begin(), file.end());
}

}  // namespace test_support
