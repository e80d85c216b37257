/*
 * Keeps the type's arena for a fill when it is worth reusing, and otherwise moves it aside.
 * Complete frees the set-aside arena and notes the held bytes, while a fill left incomplete hands
 * it back through Adopt.
 */
#include "data/database/db_row_cells.h"

#include <utility>

DbRowCells::DbRowCells(DbTypeData& type_data)
    : type_data_(type_data), in_place_(type_data.Cells.WorthReusing()) {
    if (!in_place_) earlier_ = std::move(type_data.Cells);
}

DbRowCells::~DbRowCells() {
    if (!complete_ && !in_place_) type_data_.Cells.Adopt(std::move(earlier_));
}

void DbRowCells::Complete() {
    complete_ = true;
    earlier_ = CellArena();
    type_data_.Cells.NoteHeldBytes(held_bytes_);
}

void DbRowCells::PlaceInts(ThinList<int32_t>& ints, size_t count) {
    ints = ThinList<int32_t>::PlacedAt(type_data_.Cells.Take(ThinList<int32_t>::PlacedBytes(count)),
                                       count);
}
