/*
 * Keeps a command's cell pointers, targets and route bytes in one heap block addressed by its
 * header, with the cells reversed below it. Setters write in place while a table keeps its size.
 * Otherwise Rebuild copies the current views into a new block before freeing the old one. Free
 * steps back over the cells to release the allocation.
 */
#include "data/events/command_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>

CommandTables::CommandTables(const CommandTables& other) {
    Rebuild(other.Cells(), other.Targets(), other.RouteBytes());
}

CommandTables& CommandTables::operator=(const CommandTables& other) {
    if (this != &other) {
        // Copy first, then move: if the allocation throws, *this keeps its old block unchanged.
        CommandTables copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CommandTables& CommandTables::operator=(CommandTables&& other) noexcept {
    if (this != &other) {
        Free();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

void CommandTables::ChangeCells(std::span<int32_t* const> cells) {
    // Same count: the cells are overwritten in place and targets and route stay. Cells() runs
    // first to last, so element 0 lands just below the header.
    if (block_ != nullptr && block_->cell_count == cells.size()) {
        std::copy(cells.begin(), cells.end(), Cells().begin());
        return;
    }
    // A size change rebuilds; Targets() and RouteBytes() still view the old block, which Rebuild
    // frees only after copying from it.
    Rebuild(cells, Targets(), RouteBytes());
}

void CommandTables::ChangeTargets(std::span<const int32_t> targets) {
    if (block_ != nullptr && block_->target_count == targets.size()) {
        std::copy(targets.begin(), targets.end(), TargetsAt(block_));
        return;
    }
    Rebuild(Cells(), targets, RouteBytes());
}

void CommandTables::SetCellsAndTargets(std::span<int32_t* const> cells,
                                       std::span<const int32_t> targets) {
    if (block_ != nullptr && block_->cell_count == cells.size() &&
        block_->target_count == targets.size()) {
        std::copy(cells.begin(), cells.end(), Cells().begin());
        std::copy(targets.begin(), targets.end(), TargetsAt(block_));
        return;
    }
    Rebuild(cells, targets, RouteBytes());
}

void CommandTables::ChangeRouteBytes(std::span<const uint8_t> bytes) {
    if (block_ != nullptr && block_->route_bytes == bytes.size()) {
        if (!bytes.empty()) std::memcpy(RouteAt(block_), bytes.data(), bytes.size());
        return;
    }
    Rebuild(Cells(), Targets(), bytes);
}

template <class CellList>
void CommandTables::Rebuild(const CellList& cells, std::span<const int32_t> targets,
                            std::span<const uint8_t> route) {
    if (cells.empty() && targets.empty() && route.empty()) {
        Free();
        return;
    }
    if (cells.size() > UINT32_MAX || targets.size() > UINT32_MAX || route.size() > UINT32_MAX) {
        throw std::length_error("CommandTables too long");
    }
    // Example: 2 cells, 3 targets and 5 route bytes with 8-byte pointers give 16 + 16 + 12 + 5 =
    // 49 bytes, with the header at offset 16.
    const size_t cell_bytes = cells.size() * sizeof(int32_t*);
    const size_t bytes =
        cell_bytes + sizeof(Header) + targets.size() * sizeof(int32_t) + route.size();
    auto* start = static_cast<unsigned char*>(::operator new(bytes));
    auto* block = reinterpret_cast<Header*>(start + cell_bytes);
    block->cell_count = uint32_t(cells.size());
    block->target_count = uint32_t(targets.size());
    block->route_bytes = uint32_t(route.size());
    block->unused = 0;
    int32_t** cell_end = CellsEnd(block);
    // Cell i goes i slots below the header, so cell 0 sits just before it, where CellsView's
    // operator[] reads it.
    for (size_t i = 0; i < cells.size(); ++i) cell_end[-1 - std::ptrdiff_t(i)] = cells[i];
    std::copy(targets.begin(), targets.end(), TargetsAt(block));
    if (!route.empty()) std::memcpy(RouteAt(block), route.data(), route.size());
    Free();
    block_ = block;
}

void CommandTables::Free() {
    if (block_ == nullptr) return;
    ::operator delete(reinterpret_cast<unsigned char*>(block_) -
                      block_->cell_count * sizeof(int32_t*));
    block_ = nullptr;
}
