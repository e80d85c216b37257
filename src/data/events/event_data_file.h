#pragma once

// Reads a whole map, common-event or tile-set file. A path that names a folder is no file: it is
// refused here, since reading a folder as a stream gives no usable size.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/datafile/file_bytes.h"

std::optional<FileBuffer> ReadEventDataFile(std::string_view path);
