#!/usr/bin/env python3
"""Writes the seeds of the fuzz targets that read game data (through tools/gamebuild) and of the
targets that read texts or byte programs of their own (written here by hand).

    make_data_seeds.py <gamebuild> <corpus folder> <scratch folder>

Called by make_seeds.sh. Seeds of targets that other people also seed carry the prefix "seed_".
"""

import json
import os
import shutil
import struct
import subprocess
import sys

gamebuild, corpus, scratch = sys.argv[1:4]


def folder(target):
    path = os.path.join(corpus, target)
    os.makedirs(path, exist_ok=True)
    return path


def put(target, name, data):
    with open(os.path.join(folder(target), name), "wb") as out:
        out.write(data)


def build(name, description, quiet=False):
    """Writes the game the description describes; returns its folder."""
    os.makedirs(scratch, exist_ok=True)
    source = os.path.join(scratch, name + ".json")
    with open(source, "w") as out:
        json.dump(description, out)
    target = os.path.join(scratch, name)
    subprocess.run([gamebuild, source, target], check=True,
                   stderr=subprocess.DEVNULL if quiet else None)
    return target


def read(game, path):
    with open(os.path.join(game, path), "rb") as data:
        return data.read()


COMMANDS = [
    {"code": 101, "strings": ["Hello \\v[0] \\c[2]there\\c[0] \\s[1]\\r[a,b]"]},
    {"code": 121, "args": [1000000, 5, 0, 256]},
    {"code": 111, "args": [17, 1000000, 5, 0]},
    {"code": 401, "args": [1]},
    {"code": 122, "args": [3000000, 0], "strings": ["text"], "indent": 1},
    {"code": 499},
    {"code": 170, "args": [0]},
    {"code": 498},
    {"code": 201, "args": [-1, 0],
     "route": {"commands": [{"code": 1, "args": [2]}, {"code": 20, "text": "step"}]}},
]
JAPANESE = "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8"


def database(utf8_names):
    return {"types": [
        {"name": "Items", "items": [{"name": "Name", "kind": "text"},
                                    {"name": "Price", "default": 10}, {"name": "Power"}],
         "rows": [{"name": "Potion", "cells": [utf8_names, 50, 3]},
                  {"name": "Sword", "cells": ["Sword", 200, -7]}]},
        {"name": "Flags", "layout": "named", "items": [{"name": "Seen"}],
         "rows": [{"name": "a", "cells": [1]}]}]}


def game(utf8, form):
    name = "Seed" if utf8 else JAPANESE
    return {
        "settings": {"form": form, "utf8": utf8, "code_page": 932,
                     "set_bytes": {"1": 4, "2": 4},
                     "set_texts": {"0": name, "7": "CharaChip/hero.png"}},
        "user_database": dict(database(name), form=form, utf8=utf8),
        "variable_database": dict(database("x"), form=form, utf8=utf8),
        "common_events": {"utf8": utf8, "form": form,
                          "events": [{"name": name, "commands": COMMANDS}, {"name": "Empty"}]},
        "maps": [{"file": "MapData/Start.mps", "name": name, "width": 4, "height": 3,
                  "utf8": utf8, "form": form,
                  "tiles": [{"layer": 0, "x": 1, "y": 1, "code": 100000},
                            {"layer": 1, "x": 3, "y": 2, "code": 5}],
                  "events": [{"name": "Sign", "x": 1, "y": 2, "pages": [
                      {"graphic": "CharaChip/sign.png", "commands": COMMANDS[:3],
                       "route": {"commands": [{"code": 3}]}}]}]}],
        "extra_common_events": [{"file": "Extra/events.common", "utf8": utf8,
                                 "events": [{"name": name, "commands": COMMANDS}]}],
        "saves": [{"file": "Save/SaveData01.sav", "key_seed": 3, "title": name,
                   "variables": {"sets": [[1, 2, 3]], "strings": ["one", name]},
                   "player": {"graphic": "CharaChip/hero.png"}},
                  {"file": "Save/SaveData02.sav", "plain": True, "title": name}],
    }


# Whole files: the settings, maps, databases, common events and saves of each text form and
# container form (a file kind without a form is skipped: the tool refuses to write it).
def build_part(name, description, part):
    """Writes one part of the game alone; None when the tool has no such form of it."""
    try:
        return build(name + "_" + part, {part: description[part]}, quiet=True)
    except subprocess.CalledProcessError:
        return None


for utf8 in (True, False):
    for form in ("plain", "keyed", "scrambled"):
        tag = ("utf8_" if utf8 else "cp932_") + form
        whole = game(utf8, form)
        g = build_part("game_" + tag, whole, "settings")
        if g:
            put("fuzz_game_settings", "seed_%s.dat" % tag, read(g, "Data/BasicData/Game.dat"))
        g = build_part("game_" + tag, whole, "maps")
        if g:
            put("fuzz_map", "seed_%s.mps" % tag, read(g, "Data/MapData/Start.mps"))
        # The database target: a selector byte (0 the ".dat", 1 the ".project") first.
        g = build_part("game_" + tag, whole, "user_database")
        if g:
            put("fuzz_database", "seed_%s_dat" % tag,
                b"\x00" + read(g, "Data/BasicData/DataBase.dat"))
            put("fuzz_database", "seed_%s_project" % tag,
                b"\x01" + read(g, "Data/BasicData/DataBase.project"))
        if form != "plain":
            continue
        g = build("game_" + tag, whole)
        # The extra common-event target puts the file's magic number back itself.
        extra = read(g, "Extra/events.common")
        put("fuzz_common_events", "seed_%s" % tag, bytes([1 if utf8 else 0]) + extra[4:])
        put("fuzz_save_file", "%s_keyed.sav" % tag, read(g, "Save/SaveData01.sav"))
        put("fuzz_save_file", "%s_plain.sav" % tag, read(g, "Save/SaveData02.sav"))
put("fuzz_database", "seed_csv", b"\x03" + "1,2,3\n4,\"a,\"\"b\"\"\",6\r\n,,\n-7,\u00e9,8".encode())

# Tile sets of each format: the target reads records after a byte giving the format and text
# form, so the file's head, version byte, count and trailer are cut off.
for fmt in (1, 2, 3, 4):
    for utf8 in (True, False):
        tilesets = [{"name": "Town" if utf8 else JAPANESE,
                     "images": ["MapChip/town.png", "MapChip/a.png"],
                     "tags": [0, 1, 2], "flags": [0, 15, 255 if fmt == 1 else 256]},
                    {"name": "Empty"}]
        g = build("tiles_%d_%d" % (fmt, utf8),
                  {"tilesets": {"format": fmt, "utf8": utf8, "tilesets": tilesets}})
        data = read(g, "Data/BasicData/TileSetData.dat")
        head = data.index(bytes([0xCE + fmt]) + struct.pack("<i", len(tilesets)))
        records = data[head + 5:-1]
        put("fuzz_tileset", "seed_format%d_%s" % (fmt, "utf8" if utf8 else "cp932"),
            bytes([(fmt - 1) | (4 if utf8 else 0)]) + records)

# Archives: the whole data folder packed with the key the target opens with, in each
# compression, and one without a key.
small = {"settings": {"set_texts": {"0": "Packed"}}, "common_events": {"events": [
    {"name": "A", "commands": COMMANDS[:2]}]}, "tilesets": {"tilesets": [{"name": "T"}]}}
for compression in ("stored", "lz", "huffman", "lz_huffman"):
    for keyed in (True, False):
        description = dict(small, archives={"format": 1000, "key": "QKMWTZPJ", "whole": True,
                                            "keyed": keyed, "compression": compression,
                                            "huffman_kb": 1})
        g = build("archive_%s_%d" % (compression, keyed), description)
        put("fuzz_archive", "%s%s.zorv" % (compression, "" if keyed else "_unkeyed"),
            read(g, "Data.zorv"))
g = build("archive_folders", dict(small, archives={"format": 1000, "key": "QKMWTZPJ",
                                                   "folders": ["BasicData"]}))
put("fuzz_archive", "folder.zorv", read(g, "Data/BasicData.zorv"))

# Texts in each code page the converters know, behind the byte that picks the locale
# (0 Japanese, 1 Korean, 2 traditional Chinese, 3 simplified Chinese, 4 Western, 5 none;
# 0x80 reads the data stream as UTF-8, 0x40 the save stream as UTF-8).
samples = [
    (0, "cp932", "\u3053\u3093\u306b\u3061\u306f\uff76\uff85 \u8868\u793a ~\\"),
    (1, "cp949", "\uc548\ub155\ud558\uc138\uc694 \ud55c\uad6d\uc5b4"),
    (2, "cp950", "\u7e41\u9ad4\u4e2d\u6587 \u6e2c\u8a66"),
    (3, "gbk", "\u7b80\u4f53\u4e2d\u6587 \u6d4b\u8bd5"),
    (4, "cp1252", "caf\u00e9 \u20ac 5 \u2014 na\u00efve"),
]
for selector, codec, text in samples:
    put("fuzz_text_streams", "seed_%s" % codec, bytes([selector]) + text.encode(codec))
put("fuzz_text_streams", "seed_utf8", bytes([0xC5]) + (JAPANESE + " \U0001F600").encode())
# Length-prefixed texts and numbers as the data stream reads them (a kind byte before each).
stream = b"\x00" + struct.pack("<i", 7) + b"\x01" + struct.pack("<i", 4) + b"abc\x00"
stream += b"\x02" + struct.pack("<i", 6) + "\u65e5\u672c".encode("cp932") + b"x\x00"
put("fuzz_text_streams", "seed_data_stream", b"\x00" + stream)

# Message texts with the control codes messages use; the first byte also picks the options.
for index, text in enumerate([
        "@1\\c[2]Red\\c[0] and \\v[3] and \\s[0]\\n\\r[\u6f22\u5b57,\u304b\u3093\u3058]",
        "\x07\\f[24]\\font[1]big\\-[2]\\m[3]\\sp[1]\\i[2]\\ax[3]\\ay[-4]\\self[1]\\cself[2]",
        "\x02\\udb[1:2:3]\\cdb[0:1:2]\\sdb[4:5:6]\\sys[10]\\sysS[2]\\v1[3]\\v9[0]<\\>\\E\\N",
        "\x05\\cE[1]\\wE[2]\\cS[3]\\isize[1]\\bx[2]\\f+[3]\\pic[4]\\sh+\\sh-\\A-\\img[x.png]",
        "\x06\u3042\u3044\u3046\u3048\u304a\u304b\u304d\u304f\u3051\u3053\\\\",
]):
    put("fuzz_text_codes", "seed_%d" % index, text.encode())


# Typing: a limit byte, a cancel byte, then operations (low two bits: 0 typed, 1 composing,
# 2 or 3 a key; the high five bits the length of the text that follows, or the key).
def typed(text):
    data = text.encode()
    return bytes([len(data) << 3]) + data


def composing(text, backwards=False):
    data = text.encode()
    return bytes([(len(data) << 3) | 1 | (4 if backwards else 0)]) + data


def key(number):
    return bytes([(number << 2) | 2])


put("fuzz_text_entry", "typed_and_keys", b"\x0a\x01" + typed("h\u00e9llo") + key(0) + key(1)
    + key(2) + typed("\u65e5") + key(3) + key(4) + key(5) + key(6) + key(7) + key(8))
put("fuzz_text_entry", "composition", b"\x05\x00" + composing("\u306b\u307b") +
    composing("\u306b\u307b\u3093", True) + typed("\u65e5\u672c") + key(0) + typed("ab"))
put("fuzz_text_entry", "over_limit", b"\x02\x01" + typed("abcdef") + typed("\U0001F600"))

# Downloads: four bytes (memory only, status 200, announced length / 2, unused), then the body;
# the whole input is also read as an address and as a POST text.
put("fuzz_download_body", "html_body", b"\x00\x01\x20\x00<html><body>ok \xe6\x97\xa5</body>\n")
put("fuzz_download_body", "zero_in_text", b"\x01\x01\x00\x00first\x00second" + b"z" * 80)
put("fuzz_download_body", "not_found", b"\x00\x00\x04\x00Not Found")
put("fuzz_download_body", "address", b"http://host.test/dir/file%20name.zip?x=1&y=2#frag")
put("fuzz_download_body", "post_text",
    b"<<CONTENT>>application/json<<CONTENT_END>>{\"a\":1}&name=value&x=%41")


# The interpreter alone: a byte (odd: precompiled), then commands of a code index, an indent
# and an operand count, each operand a small literal, a word after 255, or a base of the
# variable space with an offset.
def command(code, indent, *operands):
    return bytes([code, indent, len(operands)]) + b"".join(operands)


def lit(value):
    return bytes([value + 64])


def var(base_index, offset=0):
    return bytes([128 + base_index, 0, offset])


VARIABLE_OPERATION, CONDITION, LOOP, BREAK, LOOP_END, BRANCH_CASE, BRANCH_END = 5, 3, 8, 9, 20, 16, 21
LABEL, JUMP, CALL, LOOP_COUNT, STRING_OPERATION = 14, 15, 13, 12, 6
programs = {
    "variables": command(VARIABLE_OPERATION, 0, var(0, 1), lit(5), lit(0), lit(0)) +
    command(VARIABLE_OPERATION, 0, var(3, 2), var(0, 1), lit(3), lit(1)),
    "branch": command(CONDITION, 0, lit(17), var(0, 1), lit(5), lit(0)) +
    command(BRANCH_CASE, 0, lit(1)) + command(VARIABLE_OPERATION, 1, var(0, 2), lit(1)) +
    command(BRANCH_END, 0),
    "loop": command(LOOP_COUNT, 0, lit(3)) + command(VARIABLE_OPERATION, 1, var(0, 1), lit(1)) +
    command(BREAK, 1) + command(LOOP_END, 0),
    "labels": command(LABEL, 0) + command(JUMP, 0) + command(CALL, 0, lit(1)),
    "strings": command(STRING_OPERATION, 0, var(4, 1), lit(0), lit(0)),
}
for name, program in programs.items():
    put("fuzz_interpreter_alone", name, b"\x00" + program)
    put("fuzz_interpreter_alone", name + "_precompiled", b"\x01" + program)

# The current map's save section, cut from plain saves (after the head, the marker, the title
# and the format version), behind the byte that picks the format (10: the newest, 140).
for name, saved_map in (("no_tiles", {}), ("tiles", {"id": 0, "width": 2, "height": 2,
                                                      "tile": 5})):
    g = build("map_save_" + name, {"saves": [{"file": "s.sav", "plain": True, "title": "T",
                                             "map": saved_map}]})
    data = read(g, "s.sav")
    title_length = struct.unpack("<h", data[21:23])[0]
    section = data[23 + title_length + 2:]
    put("fuzz_map_save", name, b"\x0a" + section)
    put("fuzz_map_save", name + "_old_format", b"\x01" + section)


# The pictures section: a count, then records of a number and flags, a file name or text,
# then numbers (more of them in newer formats), behind the byte that picks the format and, in
# its top bit, the code page instead of UTF-8.
def text16(text):
    data = (text if isinstance(text, bytes) else text.encode()) + b"\x00"
    return struct.pack("<h", len(data)) + data


def picture(number, string_picture, text):
    head = struct.pack("<6i", number, 0, 0, 0, 1 if string_picture else 0, 0)
    numbers = struct.pack("<2i", 100, 50) + struct.pack("<2i", 1, 1) + struct.pack("<2i", 0, 255)
    return head + text16(text) + numbers + b"\x00" * 400


put("fuzz_pictures", "empty", b"\x0c" + struct.pack("<h", 0))
put("fuzz_pictures", "two_newest", b"\x0c" + struct.pack("<h", 2) +
    picture(1, False, "Picture/a.png") + picture(2, True, "\\c[2]text\\v[1]"))
put("fuzz_pictures", "one_oldest", b"\x00" + struct.pack("<h", 1) + picture(3, False, "b.png"))
put("fuzz_pictures", "one_codepage", b"\x8c" + struct.pack("<h", 1) +
    picture(4, True, "\u65e5\u672c".encode("cp932")))


# The archive's two decoders on their own (a first byte 0xA5): an LZ stream of literals, a
# repeat closer than its length, an escaped escape byte and a long repeat; and a Huffman stream.
def lz_stream():
    body = b"abcd" + b"\xff\x20\x03" + b"\xff\xff" + b"\xff\x0d\x02\x01\x00"
    return struct.pack("<II", 4 + 8 + 1 + 69, 9 + len(body)) + b"\xff" + body


def huffman_stream(text):
    weights = [text.count(bytes([i])) for i in range(256)]
    weight, child, has_parent = list(weights) + [0] * 255, {}, [False] * 511
    for node in range(256, 511):
        m = o = -1
        for i in range(node):
            if has_parent[i]:
                continue
            if m < 0 or weight[i] < weight[m]:
                m, o = i, m
            elif o < 0 or weight[i] < weight[o]:
                o = i
        weight[node] = weight[m] + weight[o]
        has_parent[m] = has_parent[o] = True
        child[m], child[o] = (node, 0), (node, 1)
    head = []  # bits, first first

    def number(value, count):
        head.extend((value >> (count - 1 - i)) & 1 for i in range(count))

    for value in (len(text), 0):
        width = max(value.bit_length(), 1)
        number(width - 1, 6)
        number(value, width)
    previous = 0
    for w in weights:
        d = abs(w - previous)
        size = 0
        while d >= 1 << (size * 2 + 2):
            size += 1
        number(size, 3)
        number(1 if w < previous else 0, 1)
        number(d, size * 2 + 2)
        previous = w
    head += [0] * (-len(head) % 8)
    data = []  # bits, lowest place first
    for symbol in text:
        path, node = [], symbol
        while node != 510:
            node, bit = child[node]
            path.append(bit)
        data.extend(reversed(path))
    data += [0] * (-len(data) % 8 + 24)
    packed = bytes(int("".join(map(str, head[i:i + 8])), 2) for i in range(0, len(head), 8))
    return packed + bytes(sum(bit << j for j, bit in enumerate(data[i:i + 8]))
                          for i in range(0, len(data), 8))


put("fuzz_archive", "lz_stream", b"\xa5" + lz_stream())
put("fuzz_archive", "huffman_stream", b"\xa5" + huffman_stream(b"abracadabra, a banana bandana"))
