#pragma once

// What the counts of a data file may ask for, for records that can take no bytes of their own
// (a row of a database type without items): their count cannot be read from the file's bytes, so
// a file may make a fixed number of them, what a game gives a meaning to, and one more per so
// many of its bytes. A count past that marks damaged data before anything is made for it.
// Records that take bytes are bounded by those bytes alone (DataStream::RequireItems and
// TakeRecords), at the smallest form a valid file holds.

#include <cstdint>

// The records of one kind that a file's bytes pay for.
struct RecordCost {
    uint64_t free_records;      // made whatever the file's size
    uint64_t bytes_per_record;  // one more record per this many bytes of the file

    constexpr uint64_t MostFor(uint64_t file_bytes) const {
        return free_records + file_bytes / bytes_per_record;
    }
};

// The records of one kind a file (or a save's section) may still make.
class RecordBudget {
  public:
    RecordBudget() = default;  // none
    // `taken`: records the file made already, no more than it pays for.
    constexpr RecordBudget(RecordCost cost, uint64_t file_bytes, uint64_t taken = 0)
        : left_(cost.MostFor(file_bytes) - taken) {}

    // Takes `count` records. False, taking none, for a count past those left; a negative count,
    // taken as unsigned, is past any that a file leaves.
    [[nodiscard]] constexpr bool Take(int64_t count) {
        if (static_cast<uint64_t>(count) > left_) return false;
        left_ -= static_cast<uint64_t>(count);
        return true;
    }

  private:
    uint64_t left_ = 0;
};
