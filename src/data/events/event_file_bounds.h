#pragma once

// The records of the event-data files (maps, common events, tile sets) that a file's bytes pay
// for, besides the event commands and route commands every one of them counts (see
// DataStream::TakeCostlyRecords). A count past one of these makes the file damaged, reported as
// its loader reports any damage, before anything is made for the records.

#include "core/stream/record_budget.h"

// The map events a map file's bytes pay for. An event without pages takes 31 bytes of the file
// and some 400 of memory (its record and the default page it then has), and the player builds a
// character of its own from each: a map may have 10,000 events, all the ids that self variables
// and event attributes reach, and one more per 256 bytes of its file. A real event with a page
// takes a hundred bytes or more, so only maps far past any game's are refused.
inline constexpr RecordCost kMapEvents{10'000, 256};

// The common events with settings of their own that a file's bytes pay for. Such settings cost
// some 800 bytes of memory, and a record of 34 bytes may ask for them (one extra byte that is not
// 0): a file may give 10,000 events settings of their own, all the common events that common
// self variables reach, and one more per 256 of its bytes. A record more sets them damaged.
// The settings block as the editor writes it takes some 200 bytes, the names 500 more.
inline constexpr RecordCost kOwnCommonEventSettings{10'000, 256};

// The tile sets a tile-set file's bytes pay for. A tile set costs some 1,300 bytes of memory (its
// 32 image names among them) for as few as 45 bytes of the file: a file may hold 10,000 tile sets,
// far more than any game uses, and one more per 256 of its bytes. A tile set as the editor writes
// it, with its 32 image names and a tag and a flag for each autotile, takes some 300.
inline constexpr RecordCost kTilesets{10'000, 256};
