#pragma once

// Memory for the cells of many rows, handed out in pieces from a few large chunks. A database
// type holds tens of thousands of rows; giving each row's integers and texts a heap block of its
// own costs an allocation, a block header and rounding per row, and scatters the rows over the
// heap. The rows view their pieces (ThinList::PlacedAt, TextList::PackedAt) and the arena frees
// the chunks when it goes.
//
// A copied arena starts empty: the copy of a type's rows packs them afresh (DbRowCells). An
// arena assigned over keeps its own chunks, which the rows it was given to still view.
//
// Rows filled again over rows of the same shape write their pieces in place; a row whose cells
// take another size takes a new piece and leaves its old one unused. The filler notes the bytes
// its rows view after each whole fill, and fills over the rows of an arena only while the unused
// bytes stay below that (WorthReusing): otherwise it packs the rows into a new arena.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CellArena {
  public:
    CellArena() = default;
    CellArena(const CellArena&) {}
    CellArena(CellArena&& other) noexcept { *this = std::move(other); }
    CellArena& operator=(const CellArena&) { return *this; }
    // The moved-from arena is left empty: it must not hand out room in chunks it gave away.
    CellArena& operator=(CellArena&& other) noexcept {
        if (this != &other) {
            chunks_ = std::move(other.chunks_);
            next_ = std::exchange(other.next_, nullptr);
            left_ = std::exchange(other.left_, 0);
            chunk_bytes_ = std::exchange(other.chunk_bytes_, 0);
            held_bytes_ = std::exchange(other.held_bytes_, 0);
            other.chunks_.clear();
        }
        return *this;
    }

    // `bytes` bytes at an address that is a multiple of 8; none for 0 bytes.
    unsigned char* Take(size_t bytes) {
        if (bytes == 0) return nullptr;
        bytes = PieceBytes(bytes);
        // Pieces taken by TakeEven may leave the next one off the alignment.
        const size_t pad =
            static_cast<size_t>(-reinterpret_cast<uintptr_t>(next_)) & (kAlignment - 1);
        if (bytes + pad > left_) return TakeFromNewChunk(bytes);
        next_ += pad;
        left_ -= pad;
        return TakeHere(bytes);
    }
    // `bytes` bytes at an even address, for a block read byte by byte (a packed list of texts):
    // nothing is lost to alignment but one byte for an odd size.
    unsigned char* TakeEven(size_t bytes) {
        if (bytes == 0) return nullptr;
        bytes += bytes & 1;
        if (bytes > left_) return TakeFromNewChunk(bytes);
        return TakeHere(bytes);
    }
    // The bytes that Take(bytes) uses up.
    static size_t PieceBytes(size_t bytes) {
        return (bytes + kAlignment - 1) / kAlignment * kAlignment;
    }
    // The bytes of the pieces that the rows view, counted by the last whole fill of them.
    void NoteHeldBytes(size_t bytes) { held_bytes_ = bytes; }
    // Whether rows filled again should be written over in place: the arena has chunks, and the
    // bytes handed out that the rows no longer hold are at most those they hold (or one small
    // chunk).
    bool WorthReusing() const;
    // Keeps the chunks of `other` too (rows still view them).
    void Adopt(CellArena&& other);
    // The bytes of the chunks held.
    size_t ChunkBytes() const { return chunk_bytes_; }

  private:
    static constexpr size_t kAlignment = 8;
    // Starts a chunk that holds at least `bytes` bytes.
    void AddChunk(size_t bytes);
    unsigned char* TakeFromNewChunk(size_t bytes) {
        AddChunk(bytes);
        return TakeHere(bytes);
    }
    unsigned char* TakeHere(size_t bytes) {
        unsigned char* piece = next_;
        next_ += bytes;
        left_ -= bytes;
        return piece;
    }

    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
    unsigned char* next_ = nullptr;
    size_t left_ = 0;
    size_t chunk_bytes_ = 0;
    size_t held_bytes_ = 0;
};
