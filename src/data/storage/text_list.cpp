#include "data/storage/text_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// Block header: the count in the low 30 bits; the top bit set when end offsets take four bytes
// (the characters pass 65535 bytes), otherwise they take two; the next one set when the block is
// shared (see AssignShared): the number of lists holding it lies in the 8 bytes before it.
constexpr uint32_t kWideEnds = 0x80000000u;
constexpr uint32_t kSharedBlock = 0x40000000u;
constexpr uint32_t kCountBits = 0x3FFFFFFFu;
constexpr size_t kHeaderBytes = 4;
constexpr size_t kHoldersBytes = 8;

uint32_t Header(const unsigned char* block) {
    uint32_t header;
    std::memcpy(&header, block, sizeof(header));
    return header;
}

size_t CountOf(uint32_t header) {
    return header & kCountBits;
}

bool IsSharedBlock(const unsigned char* block) {
    return (Header(block) & kSharedBlock) != 0;
}

// The number of lists holding a shared block. Lists that share a block may be copied and freed
// on different threads.
std::atomic_ref<uint64_t> HoldersOf(unsigned char* block) {
    return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(block - kHoldersBytes));
}

void SetHeader(unsigned char* block, uint32_t header) {
    std::memcpy(block, &header, sizeof(header));
}

size_t EndWidth(uint32_t header) {
    return (header & kWideEnds) != 0 ? 4 : 2;
}

size_t EndAt(const unsigned char* block, uint32_t header, size_t index) {
    const unsigned char* at = block + kHeaderBytes + index * EndWidth(header);
    if ((header & kWideEnds) != 0) {
        uint32_t end;
        std::memcpy(&end, at, 4);
        return end;
    }
    uint16_t end;
    std::memcpy(&end, at, 2);
    return end;
}

// The bytes of a block: header, end offsets and characters.
size_t BlockBytes(const unsigned char* block) {
    const uint32_t header = Header(block);
    const size_t count = CountOf(header);
    return kHeaderBytes + count * EndWidth(header) + EndAt(block, header, count - 1);
}

}  // namespace

namespace {

[[noreturn]] void ThrowTooLong() {
    throw std::length_error("TextList too long");
}

// The bytes of a block holding `count` texts of `characters` characters in all.
inline size_t PackedBlockBytes(size_t count, size_t characters) {
    if (count == 0) return 0;
    if (count > kCountBits || characters > UINT32_MAX) ThrowTooLong();
    return kHeaderBytes + count * (characters > UINT16_MAX ? 4 : 2) + characters;
}

template <class TextAt>
size_t CharactersOf(size_t count, TextAt& text) {
    size_t characters = 0;
    for (size_t i = 0; i < count; ++i) characters += text(i).size();
    return characters;
}

// Writes the block of the texts given by `text(i)` at `block`, which holds PackedBlockBytes.
template <class TextAt>
void WriteBlock(unsigned char* block, size_t count, size_t characters, TextAt& text) {
    const bool wide = characters > UINT16_MAX;
    const size_t width = wide ? 4 : 2;
    const uint32_t header = uint32_t(count) | (wide ? kWideEnds : 0);
    std::memcpy(block, &header, sizeof(header));
    unsigned char* ends = block + kHeaderBytes;
    unsigned char* chars = ends + count * width;
    size_t end = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::string_view piece = text(i);
        if (!piece.empty()) std::memcpy(chars + end, piece.data(), piece.size());
        end += piece.size();
        if (wide) {
            const uint32_t value = uint32_t(end);
            std::memcpy(ends + i * 4, &value, 4);
        } else {
            const uint16_t value = uint16_t(end);
            std::memcpy(ends + i * 2, &value, 2);
        }
    }
}

}  // namespace

unsigned char* TextList::Block() const {
    return reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(block_) & ~kViewedTag);
}

bool TextList::OwnsBlock() const {
    return (reinterpret_cast<uintptr_t>(block_) & kViewedTag) == 0;
}

bool TextList::HoldsSharedBlock() const {
    return block_ != nullptr && OwnsBlock() && IsSharedBlock(block_);
}

void TextList::FreeBlock() {
    // Most lists freed are empty or view their block: no call for them.
    if (block_ != nullptr && OwnsBlock()) {
        if (!IsSharedBlock(block_)) {
            ::operator delete(block_);
        } else if (HoldersOf(block_).fetch_sub(1, std::memory_order_acq_rel) == 1) {
            ::operator delete(block_ - kHoldersBytes);
        }
    }
    block_ = nullptr;
}

template <class TextAt>
void TextList::Rebuild(size_t count, TextAt text, bool may_reuse_block) {
    if (count == 0) {
        clear();
        return;
    }
    const size_t characters = CharactersOf(count, text);
    const size_t bytes = PackedBlockBytes(count, characters);
    // A viewed block is this list's own piece of its owner's memory: it may be written over too.
    // A shared one is other lists' too.
    const bool reuse =
        may_reuse_block && block_ != nullptr && !HoldsSharedBlock() && bytes == BlockBytes(Block());
    auto* block = reuse ? Block() : static_cast<unsigned char*>(::operator new(bytes));
    WriteBlock(block, count, characters, text);
    if (reuse) return;
    // `text` may read from the old block: it goes only now.
    FreeBlock();
    block_ = block;
}

template <class TextAt>
void TextList::RebuildShared(size_t count, TextAt text) {
    if (count == 0) {
        clear();
        return;
    }
    const size_t characters = CharactersOf(count, text);
    const size_t bytes = PackedBlockBytes(count, characters);
    auto* holders = static_cast<unsigned char*>(::operator new(kHoldersBytes + bytes));
    const uint64_t one = 1;
    std::memcpy(holders, &one, sizeof(one));
    unsigned char* block = holders + kHoldersBytes;
    WriteBlock(block, count, characters, text);
    SetHeader(block, Header(block) | kSharedBlock);
    // `text` may read from the old block: it goes only now.
    FreeBlock();
    block_ = block;
}

size_t TextList::PackedBytes(std::span<const std::string_view> texts) {
    auto text = [&](size_t i) { return texts[i]; };
    return PackedBlockBytes(texts.size(), CharactersOf(texts.size(), text));
}

TextList TextList::PackedAt(unsigned char* where, std::span<const std::string_view> texts) {
    auto text = [&](size_t i) { return texts[i]; };
    return PackedAt(where, texts, CharactersOf(texts.size(), text));
}

size_t TextList::PackedBytes(size_t count, size_t characters) {
    return PackedBlockBytes(count, characters);
}

TextList TextList::PackedAt(unsigned char* where, std::span<const std::string_view> texts,
                            size_t characters) {
    TextList list;
    if (texts.empty()) return list;
    auto text = [&](size_t i) { return texts[i]; };
    WriteBlock(where, texts.size(), characters, text);
    list.block_ = reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(where) | kViewedTag);
    return list;
}

template <class WriteTo>
size_t TextList::PlaceIn(CellArena& arena, size_t bytes, bool write_over, WriteTo write_to) {
    if (bytes == 0) {
        clear();
        return 0;
    }
    unsigned char* block =
        write_over && !OwnsBlock() && BlockBytes(Block()) == bytes ? Block() : arena.Take(bytes);
    write_to(block);
    // An owned block goes only once the new one is written: the texts may still read from it.
    FreeBlock();
    block_ = reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(block) | kViewedTag);
    return bytes;
}

size_t TextList::PackIn(CellArena& arena, std::span<const std::string_view> texts,
                        bool write_over) {
    auto text = [&](size_t i) { return texts[i]; };
    const size_t characters = CharactersOf(texts.size(), text);
    return PlaceIn(
        arena, PackedBlockBytes(texts.size(), characters), write_over,
        [&](unsigned char* block) { WriteBlock(block, texts.size(), characters, text); });
}

size_t TextList::CopyIn(CellArena& arena, const TextList& from, bool write_over) {
    if (this == &from) return HeapBytes();
    const size_t bytes = from.HeapBytes();
    return PlaceIn(arena, bytes, write_over, [&](unsigned char* block) {
        std::memcpy(block, from.Block(), bytes);
        // The copy is this list's alone.
        SetHeader(block, Header(block) & ~kSharedBlock);
    });
}

TextList::TextList(std::initializer_list<std::string_view> texts) {
    Rebuild(texts.size(), [&](size_t i) { return texts.begin()[i]; });
}

TextList::TextList(const std::vector<std::string>& texts) {
    Rebuild(texts.size(), [&](size_t i) { return std::string_view(texts[i]); });
}

TextList::TextList(const TextList& other) {
    if (other.HoldsSharedBlock()) {
        HoldersOf(other.block_).fetch_add(1, std::memory_order_relaxed);
        block_ = other.block_;
        return;
    }
    if (other.block_ != nullptr) {
        const size_t bytes = other.HeapBytes();
        block_ = static_cast<unsigned char*>(::operator new(bytes));
        std::memcpy(block_, other.Block(), bytes);
    }
}

TextList& TextList::operator=(const TextList& other) {
    if (block_ == other.block_) return *this;
    // A list copied over one of the same size (a save over the same slot copies every database
    // row again) reuses its block, unless either block is shared.
    const size_t bytes = other.HeapBytes();
    if (bytes != 0 && bytes == HeapBytes() && !HoldsSharedBlock() && !other.HoldsSharedBlock()) {
        std::memcpy(Block(), other.Block(), bytes);
        return *this;
    }
    *this = TextList(other);
    return *this;
}

TextList& TextList::operator=(TextList&& other) noexcept {
    if (this != &other) {
        FreeBlock();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

TextList& TextList::operator=(std::initializer_list<std::string_view> texts) {
    Rebuild(texts.size(), [&](size_t i) { return texts.begin()[i]; });
    return *this;
}

TextList& TextList::operator=(const std::vector<std::string>& texts) {
    Rebuild(texts.size(), [&](size_t i) { return std::string_view(texts[i]); });
    return *this;
}

size_t TextList::size() const {
    return block_ == nullptr ? 0 : CountOf(Header(Block()));
}

bool TextList::AllTextsEmpty() const {
    if (block_ == nullptr) return true;
    const unsigned char* block = Block();
    const uint32_t header = Header(block);
    // The last end offset is the number of characters of all the texts.
    return EndAt(block, header, CountOf(header) - 1) == 0;
}

std::string_view TextList::operator[](size_t index) const {
    const unsigned char* block = Block();
    const uint32_t header = Header(block);
    const size_t count = CountOf(header);
    const char* chars =
        reinterpret_cast<const char*>(block + kHeaderBytes + count * EndWidth(header));
    const size_t start = index == 0 ? 0 : EndAt(block, header, index - 1);
    return std::string_view(chars + start, EndAt(block, header, index) - start);
}

std::string_view TextList::at(size_t index) const {
    if (index >= size()) throw std::out_of_range("TextList::at");
    return (*this)[index];
}

void TextList::clear() {
    FreeBlock();
}

void TextList::resize(size_t count) {
    const size_t old = size();
    if (count == old) return;
    Rebuild(count, [&](size_t i) { return i < old ? (*this)[i] : std::string_view(); });
}

void TextList::push_back(std::string_view text) {
    const size_t old = size();
    Rebuild(old + 1, [&](size_t i) { return i < old ? (*this)[i] : text; });
}

void TextList::Set(size_t index, std::string_view text) {
    const size_t count = size();
    if (index >= count) throw std::out_of_range("TextList::Set");
    if ((*this)[index] == text) return;
    // `text` may be one of this list's own texts: the rebuild reads it before the old block goes.
    Rebuild(count, [&](size_t i) { return i == index ? text : (*this)[i]; });
}

void TextList::AssignShared(std::span<const std::string_view> texts) {
    RebuildShared(texts.size(), [&](size_t i) { return texts[i]; });
}

void TextList::Assign(std::span<const std::string_view> texts) {
    Rebuild(
        texts.size(), [&](size_t i) { return texts[i]; }, true);
}

void TextList::InsertEmpty(size_t index, size_t count) {
    const size_t old = size();
    index = std::min(index, old);
    if (count == 0) return;
    Rebuild(old + count, [&](size_t i) {
        if (i < index) return (*this)[i];
        if (i < index + count) return std::string_view();
        return (*this)[i - count];
    });
}

void TextList::Erase(size_t index, size_t count) {
    const size_t old = size();
    if (index >= old || count == 0) return;
    count = std::min(count, old - index);
    Rebuild(old - count, [&](size_t i) { return (*this)[i < index ? i : i + count]; });
}

std::vector<std::string> TextList::ToVector() const {
    return std::vector<std::string>(begin(), end());
}

size_t TextList::HeapBytes() const {
    return block_ == nullptr ? 0 : BlockBytes(Block());
}

bool operator==(const TextList& a, const TextList& b) {
    // The same block (a shared one, or none) holds the same texts.
    if (a.block_ == b.block_) return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const TextList& a, const std::vector<std::string>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](std::string_view x, const std::string& y) { return x == y; });
}

void TextListBuilder::Add(std::string_view text) {
    characters_ += text;
    ends_.push_back(characters_.size());
}

TextList TextListBuilder::Finish() {
    TextList list;
    FinishInto(list);
    return list;
}

std::string_view TextListBuilder::Text(size_t i) const {
    const size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(characters_).substr(start, ends_[i] - start);
}

void TextListBuilder::FinishShared(TextList& list) {
    list.RebuildShared(ends_.size(), [&](size_t i) { return Text(i); });
    characters_.clear();
    ends_.clear();
}

void TextListBuilder::FinishInto(TextList& list) {
    // The texts live in the builder, never in `list`, so a block of the right size is reused.
    list.Rebuild(
        ends_.size(), [&](size_t i) { return Text(i); }, true);
    characters_.clear();
    ends_.clear();
}

size_t TextListBuilder::FinishIn(CellArena& arena, TextList& list, bool write_over) {
    auto text = [&](size_t i) { return Text(i); };
    const size_t count = ends_.size();
    const size_t characters = characters_.size();
    const size_t bytes =
        list.PlaceIn(arena, PackedBlockBytes(count, characters), write_over,
                     [&](unsigned char* block) { WriteBlock(block, count, characters, text); });
    characters_.clear();
    ends_.clear();
    return bytes;
}
