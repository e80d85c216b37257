#include "data/storage/cell_arena.h"

#include <algorithm>

namespace {

// Chunks double from the first size up to the last, so a small type takes one small chunk and a
// large one a handful of large ones.
constexpr size_t kFirstChunkBytes = 4096;
constexpr size_t kLargestChunkBytes = size_t{1} << 22;
constexpr size_t kAlignment = 8;

}  // namespace

unsigned char* CellArena::Take(size_t bytes) {
    if (bytes == 0) return nullptr;
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (bytes > left_) {
        const size_t grown = std::clamp(chunk_bytes_, kFirstChunkBytes, kLargestChunkBytes);
        const size_t size = std::max(bytes, grown);
        chunks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
        next_ = chunks_.back().get();
        left_ = size;
        chunk_bytes_ += size;
    }
    unsigned char* piece = next_;
    next_ += bytes;
    left_ -= bytes;
    return piece;
}

void CellArena::Adopt(CellArena&& other) {
    for (auto& chunk : other.chunks_) chunks_.push_back(std::move(chunk));
    chunk_bytes_ += other.chunk_bytes_;
    other = CellArena();
}
