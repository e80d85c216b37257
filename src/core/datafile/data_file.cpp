#include "core/datafile/data_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PELTA_SCRAMBLE_AVX2 1
#endif

#include "core/datafile/message_format.h"
#include "core/datafile/scramble_constants.h"
#include "core/errors/error_screen.h"
#include "kit/files/host_files.h"
#include "messages/message_dictionary.h"

namespace {

// A name of ".broken" followed by this many "x" is the last one tried.
constexpr int kMaxBrokenSuffixTries = 64;

bool AllZero(const uint8_t* seeds, int count) {
    for (int i = 0; i < count; ++i) {
        if (seeds[i] != 0) return false;
    }
    return true;
}

// A value of the generator is its state shifted right by a number of bits and masked to at most
// a byte: bits 28 to 30 of the state for the passes over a body (the generator's 15-bit value
// shifted right), bits 16 to 23 for a keyed ".project" file (the value's low byte).
constexpr uint32_t kPassValueShift = 16 + scramble_format::kRandShift;
constexpr uint32_t kPassValueMask = 0x7FFF >> scramble_format::kRandShift;
constexpr uint32_t kProjectValueShift = 16;
constexpr uint32_t kProjectValueMask = 0xFF;

// One pass: the bytes start, start + stride, ... are XORed with successive values of the C
// library generator seeded with `seed`. The generator is a serial chain; it runs here as sixteen
// interleaved lanes that each jump sixteen steps at a time, which gives the same values. Machines
// with AVX2 run XorPassAvx2 instead.
template <uint32_t kShift, uint32_t kMask>
void XorPass(std::span<uint8_t> buffer, size_t start, size_t end, size_t stride, uint32_t seed) {
    using scramble_format::kRandIncrement;
    using scramble_format::kRandMultiplier;
    static_assert(kMask <= 0xFF);
    if (start >= end) return;
    const size_t span = end - start;
    const size_t count = (span + stride - 1) / stride;
    uint8_t* const data = buffer.data() + start;
    auto value = [](uint32_t state) { return static_cast<uint8_t>(state >> kShift & kMask); };
    constexpr size_t kLanes = 16;
    uint32_t lanes[kLanes];
    uint32_t state = seed;
    uint32_t jump_multiplier = 1;
    uint32_t jump_increment = 0;
    for (size_t k = 0; k < kLanes; ++k) {
        state = state * kRandMultiplier + kRandIncrement;
        lanes[k] = state;
        jump_multiplier *= kRandMultiplier;
        jump_increment = jump_increment * kRandMultiplier + kRandIncrement;
    }
    auto next_value = [&](size_t k) {
        const uint8_t v = value(lanes[k]);
        lanes[k] = lanes[k] * jump_multiplier + jump_increment;
        return v;
    };
    size_t i = 0;
    if (stride == 1) {
        for (; i + kLanes <= count; i += kLanes)
            for (size_t k = 0; k < kLanes; ++k) data[i + k] ^= next_value(k);
    } else if (stride == 2 && std::endian::native == std::endian::little) {
        // Every other byte: the value goes into the low byte of a 16-bit word, which keeps the
        // loop free of scattered stores. Whole words only, so the last odd byte stays untouched.
        for (; 2 * (i + kLanes) <= span; i += kLanes) {
            for (size_t k = 0; k < kLanes; ++k) {
                uint16_t word;
                std::memcpy(&word, data + 2 * (i + k), 2);
                word ^= next_value(k);
                std::memcpy(data + 2 * (i + k), &word, 2);
            }
        }
    } else {
        for (; i + kLanes <= count; i += kLanes) {
            uint8_t values[kLanes];
            for (size_t k = 0; k < kLanes; ++k) values[k] = next_value(k);
            for (size_t k = 0; k < kLanes; ++k) data[(i + k) * stride] ^= values[k];
        }
    }
    for (state = lanes[0]; i < count; ++i) {
        data[i * stride] ^= value(state);
        state = state * kRandMultiplier + kRandIncrement;
    }
}

#if defined(PELTA_SCRAMBLE_AVX2)
// The AVX2 form of XorPass: 32 lanes in four registers of eight, each jumping 32 steps at a time.
// The values are packed to bytes in step order, then XORed 32 at a time (stride 1), spread to the
// low bytes of 16-bit words (stride 2) or shuffled to every fifth byte of 160 (stride 5).

// Where each of 32 values goes in the 160 bytes of a stride-5 pass, as shuffle controls for ten
// pieces of 16 bytes (0x80: a byte no value reaches); the first five pieces take values 0 to 15,
// the other five 16 to 31.
struct Stride5Spread {
    alignas(16) uint8_t piece[10][16];
    constexpr Stride5Spread() : piece{} {
        for (int p = 0; p < 160; ++p)
            piece[p / 16][p % 16] = p % 5 == 0 ? uint8_t((p / 5) % 16) : uint8_t(0x80);
    }
};
constexpr Stride5Spread kStride5Spread{};

// The lanes: the lane of step p of each 32 sits in register (p % 16) / 4 at element
// (p / 16) * 4 + p % 4, the order in which packing four registers to bytes puts them. Held in
// variables whose address is never taken, so that the XORs into the buffer (stores that may
// alias anything) do not send them through memory.
struct Lanes32 {
    __m256i s0, s1, s2, s3;
    __m256i multiplier;
    __m256i increment;
};

// The next 32 values as bytes in step order; the lanes move on 32 steps. A state shifted by 16
// bits or more fits the first saturating pack, a masked 16-bit value the second.
template <uint32_t kShift, uint32_t kMask>
__attribute__((target("avx2"), always_inline)) inline __m256i NextValues(Lanes32& lanes) {
    static_assert(kShift >= 16 && kMask <= 0xFF);
    const __m256i mask = _mm256_set1_epi16(static_cast<int16_t>(kMask));
    const __m256i v01 = _mm256_and_si256(_mm256_packus_epi32(_mm256_srli_epi32(lanes.s0, kShift),
                                                             _mm256_srli_epi32(lanes.s1, kShift)),
                                         mask);
    const __m256i v23 = _mm256_and_si256(_mm256_packus_epi32(_mm256_srli_epi32(lanes.s2, kShift),
                                                             _mm256_srli_epi32(lanes.s3, kShift)),
                                         mask);
    lanes.s0 = _mm256_add_epi32(_mm256_mullo_epi32(lanes.s0, lanes.multiplier), lanes.increment);
    lanes.s1 = _mm256_add_epi32(_mm256_mullo_epi32(lanes.s1, lanes.multiplier), lanes.increment);
    lanes.s2 = _mm256_add_epi32(_mm256_mullo_epi32(lanes.s2, lanes.multiplier), lanes.increment);
    lanes.s3 = _mm256_add_epi32(_mm256_mullo_epi32(lanes.s3, lanes.multiplier), lanes.increment);
    return _mm256_packus_epi16(v01, v23);
}

__attribute__((target("avx2"), always_inline)) inline void XorAt(uint8_t* at, __m128i values) {
    __m128i* place = reinterpret_cast<__m128i*>(at);
    _mm_storeu_si128(place, _mm_xor_si128(_mm_loadu_si128(place), values));
}

// XORs the `span` bytes from `data` on as XorPass does from its start.
template <uint32_t kShift, uint32_t kMask>
__attribute__((target("avx2"))) void XorPassAvx2(uint8_t* data, size_t span, size_t stride,
                                                 uint32_t seed) {
    using scramble_format::kRandIncrement;
    using scramble_format::kRandMultiplier;
    const size_t count = (span + stride - 1) / stride;
    alignas(32) uint32_t start[4][8];
    uint32_t state = seed;
    uint32_t jump_multiplier = 1;
    uint32_t jump_increment = 0;
    for (size_t p = 0; p < 32; ++p) {
        state = state * kRandMultiplier + kRandIncrement;
        start[(p % 16) / 4][(p / 16) * 4 + p % 4] = state;
        jump_multiplier *= kRandMultiplier;
        jump_increment = jump_increment * kRandMultiplier + kRandIncrement;
    }
    Lanes32 lanes;
    lanes.s0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(start[0]));
    lanes.s1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(start[1]));
    lanes.s2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(start[2]));
    lanes.s3 = _mm256_load_si256(reinterpret_cast<const __m256i*>(start[3]));
    lanes.multiplier = _mm256_set1_epi32(static_cast<int>(jump_multiplier));
    lanes.increment = _mm256_set1_epi32(static_cast<int>(jump_increment));
    size_t i = 0;
    if (stride == 1) {
        for (; i + 32 <= count; i += 32) {
            __m256i* place = reinterpret_cast<__m256i*>(data + i);
            _mm256_storeu_si256(place, _mm256_xor_si256(_mm256_loadu_si256(place),
                                                        NextValues<kShift, kMask>(lanes)));
        }
    } else if (stride == 2) {
        // Each value into the low byte of a 16-bit word; whole words only, so the last odd byte
        // is never touched.
        for (; 2 * (i + 32) <= span; i += 32) {
            const __m256i values = NextValues<kShift, kMask>(lanes);
            __m256i* place = reinterpret_cast<__m256i*>(data + 2 * i);
            _mm256_storeu_si256(
                place, _mm256_xor_si256(_mm256_loadu_si256(place),
                                        _mm256_cvtepu8_epi16(_mm256_castsi256_si128(values))));
            _mm256_storeu_si256(
                place + 1,
                _mm256_xor_si256(_mm256_loadu_si256(place + 1),
                                 _mm256_cvtepu8_epi16(_mm256_extracti128_si256(values, 1))));
        }
    } else if (stride == 5) {
        for (; 5 * i + 160 <= span; i += 32) {
            const __m256i values = NextValues<kShift, kMask>(lanes);
            const __m128i low = _mm256_castsi256_si128(values);
            const __m128i high = _mm256_extracti128_si256(values, 1);
            uint8_t* at = data + 5 * i;
            for (int piece = 0; piece < 10; ++piece) {
                const __m128i spread =
                    _mm_load_si128(reinterpret_cast<const __m128i*>(kStride5Spread.piece[piece]));
                XorAt(at + 16 * piece, _mm_shuffle_epi8(piece < 5 ? low : high, spread));
            }
        }
    }
    for (state = static_cast<uint32_t>(_mm256_cvtsi256_si32(lanes.s0)); i < count; ++i) {
        data[i * stride] ^= static_cast<uint8_t>(state >> kShift & kMask);
        state = state * kRandMultiplier + kRandIncrement;
    }
}
#endif

// The generator's state `steps` steps after `state`: steps of a linear congruential generator
// compose into one multiply and add, so a jump takes one squaring per bit of `steps`.
uint32_t AdvanceGenerator(uint32_t state, size_t steps) {
    uint32_t multiplier = scramble_format::kRandMultiplier;
    uint32_t increment = scramble_format::kRandIncrement;
    uint32_t jump_multiplier = 1;
    uint32_t jump_increment = 0;
    for (; steps != 0; steps >>= 1) {
        if ((steps & 1) != 0) {
            jump_multiplier *= multiplier;
            jump_increment = jump_increment * multiplier + increment;
        }
        increment = (multiplier + 1) * increment;
        multiplier *= multiplier;
    }
    return state * jump_multiplier + jump_increment;
}

// Bytes of the body that all passes finish before the next block: small enough to stay in the
// cache, so a large body is brought in from memory once rather than once per pass. A multiple
// of every stride, so that each pass's first byte in a block is a whole number of its steps in.
constexpr size_t kPassBlockBytes = 32000;
static_assert(kPassBlockBytes % scramble_format::kPassStrides[0] == 0 &&
              kPassBlockBytes % scramble_format::kPassStrides[1] == 0 &&
              kPassBlockBytes % scramble_format::kPassStrides[2] == 0);

// The wide sum of a range, before it is cut to 8 bits.
uint64_t ByteSum(std::span<const uint8_t> bytes) {
    uint64_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sums of absolute differences against zero add sixteen bytes in one step.
    __m128i total = _mm_setzero_si128();
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        total = _mm_add_epi64(total, _mm_sad_epu8(block, _mm_setzero_si128()));
    }
    uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), total);
    sum = halves[0] + halves[1];
#endif
    for (; i < bytes.size(); ++i) sum += bytes[i];
    return sum;
}

// With `sum`, each block's bytes after its passes are added to it while the block is still in
// the cache.
void RunPasses(std::span<uint8_t> buffer, size_t start, size_t end, int seed_count,
               const uint8_t* seeds, uint64_t* sum = nullptr) {
#if defined(PELTA_SCRAMBLE_AVX2)
    const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    // The passes XOR, so their order over a byte does not matter.
    for (size_t block = start; block < end; block += kPassBlockBytes) {
        const size_t block_end = end - block > kPassBlockBytes ? block + kPassBlockBytes : end;
        for (int pass = 0; pass < seed_count && pass < 3; ++pass) {
            const size_t stride = scramble_format::kPassStrides[pass];
            const uint32_t seed = AdvanceGenerator(seeds[pass], (block - start) / stride);
#if defined(PELTA_SCRAMBLE_AVX2)
            if (avx2) {
                XorPassAvx2<kPassValueShift, kPassValueMask>(buffer.data() + block,
                                                             block_end - block, stride, seed);
                continue;
            }
#endif
            XorPass<kPassValueShift, kPassValueMask>(buffer, block, block_end, stride, seed);
        }
        if (sum != nullptr) *sum += ByteSum(buffer.subspan(block, block_end - block));
    }
}

}  // namespace

uint8_t DataFileCheckSum(std::span<const uint8_t> bytes) {
    return static_cast<uint8_t>(ByteSum(bytes));
}

uint8_t UnscrambleAndSum(std::span<uint8_t> buffer, size_t start, size_t end, int seed_count,
                         const uint8_t* seeds) {
    if (end > buffer.size()) end = buffer.size();
    if (start > end) start = end;
    if (seed_count > 3) seed_count = 3;
    if (seed_count < 1 || AllZero(seeds, seed_count))
        return DataFileCheckSum(buffer.subspan(start, end - start));
    uint64_t sum = 0;
    RunPasses(buffer, start, end, seed_count, seeds, &sum);
    return static_cast<uint8_t>(sum);
}

bool XorScrambleWithCheck(std::span<uint8_t> buffer, size_t start, size_t end, int seed_count,
                          const uint8_t* seeds, int check_count, size_t check_offset,
                          std::string_view file_name) {
    if (end > buffer.size()) end = buffer.size();
    if (start > end) start = end;
    if (seed_count > 3) seed_count = 3;
    if (seed_count >= 1 && AllZero(seeds, seed_count)) return true;
    const bool has_check_byte = check_offset < buffer.size();
    if (check_count < 0 && has_check_byte) {
        buffer[check_offset] = DataFileCheckSum(buffer.subspan(start, end - start));
    }
    if (seed_count > 0) RunPasses(buffer, start, end, seed_count, seeds);
    if (check_count > 0) {
        const uint8_t sum = DataFileCheckSum(buffer.subspan(start, end - start));
        if (!has_check_byte || sum != buffer[check_offset]) {
            BreakDataFile(file_name);
            return false;
        }
    }
    return true;
}

void XorWithProjectSequence(std::span<uint8_t> bytes, int8_t seed) {
    const uint32_t state = static_cast<uint32_t>(static_cast<int32_t>(seed));
#if defined(PELTA_SCRAMBLE_AVX2)
    if (__builtin_cpu_supports("avx2")) {
        XorPassAvx2<kProjectValueShift, kProjectValueMask>(bytes.data(), bytes.size(), 1, state);
        return;
    }
#endif
    XorPass<kProjectValueShift, kProjectValueMask>(bytes, 0, bytes.size(), 1, state);
}

DataFileForm DetectDataFileForm(std::span<const uint8_t> buffer, const DataFileLayout& layout) {
    auto at = [&](size_t i) { return i < buffer.size() ? static_cast<char>(buffer[i]) : '\0'; };
    if (layout.header_size == 20) {
        const bool plain = at(10) == 'Z' && at(11) == 'O' && at(12) == 'R' && at(13) == 'V' &&
                           at(14) == layout.kind_letter;
        return plain ? DataFileForm::Plain : DataFileForm::Scrambled;
    }
    if (at(1) == 'Z' && at(4) == 'O' && at(5) == 'R' && at(7) == 'V' && at(8) == layout.kind_letter)
        return DataFileForm::Plain;
    if (at(1) == 'P' && at(5) == 'T' && at(7) == 'K') return DataFileForm::Keyed;
    return DataFileForm::Scrambled;
}

namespace {

// The header's seeds, text flag and body start, as a plain file has them.
OpenedDataFile ReadDataFileHeader(std::span<const uint8_t> buffer, const DataFileLayout& layout) {
    OpenedDataFile file;
    file.form = DetectDataFileForm(buffer, layout);
    for (size_t i = 0; i < 3; ++i) file.seeds[i] = buffer[layout.seed_offsets[i]];
    file.utf8 = buffer[layout.utf8_offset] == 'U';
    file.body_start = layout.header_size;
    return file;
}

}  // namespace

std::optional<OpenedDataFile> OpenDataFileBody(std::span<uint8_t> buffer,
                                               const DataFileLayout& layout) {
    if (buffer.size() < layout.header_size) return std::nullopt;
    OpenedDataFile file = ReadDataFileHeader(buffer, layout);
    if (file.form != DataFileForm::Plain) {
        XorScrambleWithCheck(buffer, layout.header_size, buffer.size(), 3, file.seeds.data(), 0, 0,
                             {});
    }
    if (file.form == DataFileForm::Keyed) {
        // Key block: 5 bytes, int32 n, n bytes.
        const size_t count_at = layout.header_size + 5;
        if (buffer.size() < count_at + 4) return std::nullopt;
        const uint32_t n = static_cast<uint32_t>(buffer[count_at]) |
                           static_cast<uint32_t>(buffer[count_at + 1]) << 8 |
                           static_cast<uint32_t>(buffer[count_at + 2]) << 16 |
                           static_cast<uint32_t>(buffer[count_at + 3]) << 24;
        const size_t key_at = count_at + 4;
        if (n > buffer.size() - key_at) return std::nullopt;  // also refuses a negative n
        file.key_bytes.assign(buffer.begin() + key_at, buffer.begin() + key_at + n);
        file.body_start = key_at + n;
    }
    return file;
}

bool VerifyDataFileBody(std::span<const uint8_t> buffer, const DataFileLayout& layout,
                        const OpenedDataFile& file, size_t end, std::string_view file_name) {
    if (layout.check_offset < 0) return true;
    if (file.seeds[0] == 0 && file.seeds[1] == 0 && file.seeds[2] == 0) return true;
    end = std::min(end, buffer.size());
    const size_t start = std::min(layout.header_size, end);
    const size_t check_offset = static_cast<size_t>(layout.check_offset);
    if (check_offset < buffer.size() &&
        DataFileCheckSum(buffer.subspan(start, end - start)) == buffer[check_offset]) {
        return true;
    }
    BreakDataFile(file_name);
    return false;
}

void BreakDataFile(std::string_view file_name) {
    // A move fails while the target name is taken; each failure adds one "x".
    std::string target = std::string(file_name) + ".broken";
    if (!file_name.empty() && kit::PathExists(std::string(file_name))) {
        for (int tries = 0; tries < kMaxBrokenSuffixTries; ++tries, target += "x") {
            if (kit::MovePath(std::string(file_name), target)) break;
        }
    }
    const std::string text = FormatMessageText(
        LookupMessageText("ファイル %s が改竄されたか、破損している可能性があります。\n"
                          "ファイル名を変更しました。"),
        {std::string(file_name)});
    ShowErrorScreen(true, text, "", "");
}
