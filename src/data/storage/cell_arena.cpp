#include "data/storage/cell_arena.h"

#include <algorithm>

namespace {

// Chunks double from the first size up to the last, so a small type takes one small chunk and a
// large one a handful of large ones.
constexpr size_t kFirstChunkBytes = 4096;
constexpr size_t kLargestChunkBytes = size_t{1} << 22;

}  // namespace

bool CellArena::WorthReusing() const {
    if (chunk_bytes_ == 0) return false;
    // The room left in the last chunk is not lost: new pieces go there first.
    const size_t handed_out = chunk_bytes_ - left_;
    const size_t lost = handed_out - std::min(held_bytes_, handed_out);
    return lost <= std::max(held_bytes_, kFirstChunkBytes);
}

void CellArena::AddChunk(size_t bytes) {
    const size_t grown = std::clamp(chunk_bytes_, kFirstChunkBytes, kLargestChunkBytes);
    const size_t size = std::max(bytes, grown);
    chunks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
    next_ = chunks_.back().get();
    left_ = size;
    chunk_bytes_ += size;
}

void CellArena::Adopt(CellArena&& other) {
    for (auto& chunk : other.chunks_) chunks_.push_back(std::move(chunk));
    chunk_bytes_ += other.chunk_bytes_;
    held_bytes_ += other.held_bytes_;
    other = CellArena();
}
