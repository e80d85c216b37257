#pragma once

// Where a whole read or copy of a type's rows puts the rows' cells: pieces of the type's arena
// (see CellArena), a few large blocks instead of one or two per row.
//
// While the arena holds little besides what its rows view, a row that views a piece of the bytes
// it now needs is written over where it is, and any other row takes a new piece of the same
// arena: a load of a save over the rows of the last load, or a save copying the game's rows over
// those it copied before, takes no memory when the rows keep their shape. Once the pieces no row
// views outweigh those the rows view, the rows are packed into a new arena instead, and the old
// one is freed when every row was filled; a fill that stops part way (a save cut short) keeps
// it, since the rows after the stop still view it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "data/database/database.h"

class DbRowCells {
  public:
    explicit DbRowCells(DbTypeData& type_data);
    ~DbRowCells();
    DbRowCells(const DbRowCells&) = delete;
    DbRowCells& operator=(const DbRowCells&) = delete;

    // Sizes `ints` to `count` values in a piece, to be written.
    void SizeInts(ThinList<int32_t>& ints, size_t count) {
        if (count == 0) {
            ints.clear();
            return;
        }
        // A viewed list writes in place within its block.
        if (!in_place_ || !ints.ViewsBlock() || ints.size() != count) PlaceInts(ints, count);
        Hold(ThinList<int32_t>::PlacedBytes(count));
    }
    void CopyInts(const ThinList<int32_t>& from, ThinList<int32_t>& ints) {
        SizeInts(ints, from.size());
        if (!from.empty()) std::memcpy(ints.data(), from.data(), from.size() * sizeof(int32_t));
    }
    // Makes `texts` view the texts collected in `builder` (which is emptied), the texts of
    // `views`, or a copy of `from`.
    void PackTexts(TextListBuilder& builder, TextList& texts) {
        Hold(builder.FinishIn(type_data_.Cells, texts, in_place_));
    }
    void PackTexts(std::span<const std::string_view> views, TextList& texts) {
        Hold(texts.PackIn(type_data_.Cells, views, in_place_));
    }
    void CopyTexts(const TextList& from, TextList& texts) {
        Hold(texts.CopyIn(type_data_.Cells, from, in_place_));
    }
    // Every row of the type was filled: the old arena, if the rows were packed afresh, goes.
    void Complete();

    // Whether the rows are packed afresh into the arena rather than written over where they are:
    // a reader that fills every row then may place their cells itself, with the two pieces below.
    bool Fresh() const { return !in_place_; }
    // One piece of `bytes` bytes at an address that is a multiple of 8, for a reader that
    // places the cells of many rows in it (ThinList::PlacedAt, TextList::PackedAt).
    unsigned char* TakeRun(size_t bytes) {
        held_bytes_ += bytes;
        return type_data_.Cells.Take(bytes);
    }

  private:
    void PlaceInts(ThinList<int32_t>& ints, size_t count);
    void Hold(size_t bytes) { held_bytes_ += CellArena::PieceBytes(bytes); }

    DbTypeData& type_data_;
    const bool in_place_;
    // The arena the rows viewed before, while they are packed into a new one.
    CellArena earlier_;
    size_t held_bytes_ = 0;
    bool complete_ = false;
};
