#pragma once

// Memory for the cells of many rows, handed out in pieces from a few large chunks. A database
// type holds tens of thousands of rows; giving each row's integers and texts a heap block of its
// own costs an allocation, a block header and rounding per row, and scatters the rows over the
// heap. The rows view their pieces (IntList::Viewing, TextList::PackedAt) and the arena frees the
// chunks when it goes.
//
// Rows copied elsewhere own their cells, so a copied arena starts empty; an arena assigned over
// keeps its own chunks, which the rows it was given to still view.

#include <cstddef>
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
            other.chunks_.clear();
        }
        return *this;
    }

    // `bytes` bytes at an address that is a multiple of 8; none for 0 bytes.
    unsigned char* Take(size_t bytes);
    // Keeps the chunks of `other` too (rows still view them).
    void Adopt(CellArena&& other);
    // The bytes of the chunks held.
    size_t ChunkBytes() const { return chunk_bytes_; }

  private:
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
    unsigned char* next_ = nullptr;
    size_t left_ = 0;
    size_t chunk_bytes_ = 0;
};
