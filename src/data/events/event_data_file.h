#pragma once

// Reads a map, common-event or tile-set file: for ParseDataFile (whole, or the first piece of a
// very large one), or the whole of it. A path that names a folder is no file: it is refused here,
// since reading a folder as a stream gives no usable size.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/datafile/file_bytes.h"

std::optional<DataFileRead> ReadEventDataFileStart(std::string_view path);
std::optional<FileBuffer> ReadEventDataFile(std::string_view path);
