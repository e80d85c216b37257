/*
 * Builds save files and takes them apart. AssembleSaveFile writes the body in one growing store
 * pass after a reserved 20-byte head, then scrambles the body and fills the head. Reading runs in
 * a set order: OpenSaveFile, then the caller reads the sections from the stream it left, then
 * CheckSaveTrailer with the same OpenedSave, whose keys and sum the trailer check needs.
 */
#include "save/format/save_file.h"

#include <span>

#include "core/datafile/data_file.h"
#include "core/stream/save_stream.h"
#include "save/snapshot/save_snapshot.h"

namespace {

uint8_t RandomByte(MsCrtRandom& random) {
    // Only the low 8 bits of each draw are used.
    return uint8_t(random.Next() & 0xFF);
}

// Every step of the file between the head and the end, in the stream's current pass.
void WriteBody(SaveStream& s, SaveSnapshot& snapshot, std::string_view title) {
    s.WriteByte(kSaveMarker);
    WriteSaveHeader(s, title);
    SerialiseState(snapshot, s);
    s.WriteByte(kSaveMarker);
}

}  // namespace

bool WriteSaveHeader(SaveStream& s, std::string_view title) {
    s.WriteText16(title);
    s.WriteInt16(kSaveFormatVersion);
    s.format_version = kSaveFormatVersion;
    return true;
}

size_t AssembleSaveFile(SaveSnapshot& snapshot, std::string_view title, MsCrtRandom& random,
                        std::vector<uint8_t>& buffer) {
    // One storing pass over the buffer of the last save, which grows as the body is written: a
    // measuring pass first would walk the whole state twice.
    SaveStream s;
    s.buffer = std::move(buffer);
    s.BeginGrowingStore();
    // The body starts after the head, whose bytes are filled in only once the body is scrambled.
    s.position = kSaveHeadBytes;
    WriteBody(s, snapshot, title);
    // The position after the trailer is the file's size; a buffer kept from a larger save holds
    // leftover bytes beyond it.
    const size_t size = s.position;
    buffer = std::move(s.buffer);
    const std::span<uint8_t> bytes(buffer.data(), size);

    std::array<uint8_t, 3> keys{};
    // The keys are drawn again only when all three came out 0; a second all-zero draw leaves the
    // body plain.
    for (int draw = 0; draw < 2 && keys == std::array<uint8_t, 3>{}; ++draw)
        for (uint8_t& key : keys) key = RandomByte(random);
    std::array<uint8_t, kSaveHeadBytes> head{};
    for (uint8_t& b : head) b = RandomByte(random);
    // Scrambles bytes 20 up to the file's size with the three keys, leaving the head bytes as they
    // are.
    XorScrambleWithCheck(bytes, kSaveHeadBytes, bytes.size(), 3, keys.data(), -1, kSaveCheckOffset,
                         {});
    // A plain body carries no check value: its byte stays 0.
    head[kSaveCheckOffset] = bytes[kSaveCheckOffset];
    for (size_t i = 0; i < keys.size(); ++i) head[kSaveKeyOffsets[i]] = keys[i];
    head[kSaveSecondCheckOffset] = 0;
    head[kSaveEncodingOffset] = 'U';
    std::copy(head.begin(), head.end(), bytes.begin());
    return size;
}

std::vector<uint8_t> AssembleSaveFile(SaveSnapshot& snapshot, std::string_view title,
                                      MsCrtRandom& random) {
    std::vector<uint8_t> bytes;
    // The buffer starts empty and grows during assembly; resizing trims it to the file's size.
    bytes.resize(AssembleSaveFile(snapshot, title, random, bytes));
    return bytes;
}

SaveHeaderCheck OpenSaveFile(std::vector<uint8_t> bytes, SaveStream& s, std::string_view game_title,
                             OpenedSave& opened) {
    // A file of at most 20 bytes has no body byte at all.
    if (bytes.size() <= kSaveHeadBytes) {
        s.BeginRead(std::move(bytes), 0, true);
        return SaveHeaderCheck::TooShort;
    }
    for (size_t i = 0; i < opened.keys.size(); ++i) opened.keys[i] = bytes[kSaveKeyOffsets[i]];
    // The sum covers every byte after the head, including those past the trailer, which
    // CheckSaveTrailer later subtracts.
    opened.sum_after_head = UnscrambleAndSum(std::span<uint8_t>(bytes), kSaveHeadBytes,
                                             bytes.size(), 3, opened.keys.data());
    const bool utf8 = bytes[kSaveEncodingOffset] == 'U';
    s.BeginRead(std::move(bytes), 0, utf8);
    s.position = kSaveHeadBytes;
    uint8_t marker = 0;
    s.ReadByte(marker);
    if (marker != kSaveMarker) return SaveHeaderCheck::BadMarker;
    if (!s.ReadText16(opened.title) || !s.ReadInt16(opened.version)) {
        return SaveHeaderCheck::HeaderCutOff;
    }
    // This is set before any section is read, so the later reads see the file's own version.
    s.format_version = opened.version;
    if (opened.title != game_title) return SaveHeaderCheck::AnotherGame;
    // Older versions are accepted; only a newer one is refused.
    if (opened.version > kSaveFormatVersion) return SaveHeaderCheck::NewerVersion;
    return SaveHeaderCheck::Accepted;
}

SaveTrailerCheck CheckSaveTrailer(SaveStream& s, const OpenedSave& opened) {
    // A position past the end counts as nothing left.
    const size_t left = s.position <= s.end ? s.end - s.position : 0;
    if (s.overrun || left > kMostBytesAfterSections) return SaveTrailerCheck::Damaged;
    if (left == 0) return SaveTrailerCheck::TrailerMissing;
    if (s.buffer[s.position] != kSaveMarker) return SaveTrailerCheck::BadTrailer;
    if (opened.keys != std::array<uint8_t, 3>{}) {
        // The body runs to the trailer: the sum of the whole file after the head, less the few
        // bytes after the trailer.
        const size_t body_end = s.position + 1;
        const auto after_body = std::span<const uint8_t>(s.buffer).subspan(body_end);
        // The sums are 8-bit: with 0x30 after the head and 0x10 after the trailer, the body sums
        // to 0x20, which is compared with byte 2.
        const uint8_t body_sum = uint8_t(opened.sum_after_head - DataFileCheckSum(after_body));
        if (body_sum != s.buffer[kSaveCheckOffset]) return SaveTrailerCheck::CheckValueWrong;
    }
    return SaveTrailerCheck::Accepted;
}
