#pragma once

// What few event commands hold, kept in one heap block per command that holds any of it: the
// packed move route of a movement command, and the tables the common-event precompiler fills
// (storage cells resolved in advance, jump lines and small parameters). A command without any
// holds a null pointer, so a loaded game's hundreds of thousands of commands pay one pointer for
// the three, and a precompiled command one block for its two tables.
//
// The block: the cells in reverse order, a header of counts, the targets, then the route bytes.
// The block's address is the header's, so every cell and every target lies at a fixed distance
// from it: the precompiled forms read both on every run, and a place that hung on another table's
// size would add a load to each read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <span>
#include <type_traits>
#include <vector>

// A view of a command's table that compares with a vector of its values (as the tests state
// the tables they expect).
template <class T>
struct TableSpan : std::span<T> {
    using std::span<T>::span;
    TableSpan(std::span<T> values) : std::span<T>(values) {}
    friend bool operator==(TableSpan a, const std::vector<std::remove_const_t<T>>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(TableSpan a, TableSpan b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};

// The cells of a command as they lie in its block, the first one last. P is int32_t* or
// int32_t* const.
template <class P>
class CellsView {
  public:
    using iterator = std::reverse_iterator<P*>;

    CellsView() = default;
    // `end` is the address just past the first cell; the others lie below it.
    CellsView(P* end, size_t count) : end_(end), count_(count) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    P& operator[](size_t index) const { return end_[-1 - std::ptrdiff_t(index)]; }
    iterator begin() const { return iterator(end_); }
    iterator end() const { return iterator(end_ - count_); }

    friend bool operator==(CellsView a, const std::vector<int32_t*>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    P* end_ = nullptr;
    size_t count_ = 0;
};

class CommandTables {
  public:
    CommandTables() = default;
    CommandTables(const CommandTables& other);
    CommandTables(CommandTables&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    CommandTables& operator=(const CommandTables& other);
    CommandTables& operator=(CommandTables&& other) noexcept;
    ~CommandTables() { Free(); }

    bool empty() const { return block_ == nullptr; }

    CellsView<int32_t*> Cells() {
        return block_ ? CellsView<int32_t*>(CellsEnd(block_), block_->cell_count)
                      : CellsView<int32_t*>();
    }
    CellsView<int32_t* const> Cells() const {
        return block_ ? CellsView<int32_t* const>(CellsEnd(block_), block_->cell_count)
                      : CellsView<int32_t* const>();
    }
    std::span<int32_t> Targets() {
        return block_ ? std::span<int32_t>(TargetsAt(block_), block_->target_count)
                      : std::span<int32_t>();
    }
    std::span<const int32_t> Targets() const {
        return block_ ? std::span<const int32_t>(TargetsAt(block_), block_->target_count)
                      : std::span<const int32_t>();
    }
    std::span<const uint8_t> RouteBytes() const {
        return block_ ? std::span<const uint8_t>(RouteAt(block_), block_->route_bytes)
                      : std::span<const uint8_t>();
    }

    // Each replaces one table and keeps the others; a block left with nothing is freed. A
    // table of the same size is written in place, so cells and targets set one after the
    // other make one block.
    void SetCells(std::span<int32_t* const> cells) {
        if (block_ != nullptr || !cells.empty()) ChangeCells(cells);
    }
    void SetTargets(std::span<const int32_t> targets) {
        if (block_ != nullptr || !targets.empty()) ChangeTargets(targets);
    }
    void SetRouteBytes(std::span<const uint8_t> bytes) {
        if (block_ != nullptr || !bytes.empty()) ChangeRouteBytes(bytes);
    }
    void SetCellsAndTargets(std::span<int32_t* const> cells, std::span<const int32_t> targets);

  private:
    struct Header {
        uint32_t cell_count;
        uint32_t target_count;
        uint32_t route_bytes;
        uint32_t unused;
    };
    static int32_t** CellsEnd(Header* block) { return reinterpret_cast<int32_t**>(block); }
    static int32_t* TargetsAt(Header* block) { return reinterpret_cast<int32_t*>(block + 1); }
    static uint8_t* RouteAt(Header* block) {
        return reinterpret_cast<uint8_t*>(TargetsAt(block) + block->target_count);
    }

    void ChangeCells(std::span<int32_t* const> cells);
    void ChangeTargets(std::span<const int32_t> targets);
    void ChangeRouteBytes(std::span<const uint8_t> bytes);
    // Replaces the block by one holding these (which may view the old block); nothing at all
    // frees it.
    template <class CellList>
    void Rebuild(const CellList& cells, std::span<const int32_t> targets,
                 std::span<const uint8_t> route);
    void Free();

    Header* block_ = nullptr;
};
