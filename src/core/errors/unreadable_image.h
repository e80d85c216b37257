#pragma once

// What went wrong with an image file that was read but could not be made into an image: the
// error screen's own words (which the game's message tables fix) suggest that memory ran out, so
// the real reason (a format that is not read, a missing module, a damaged file) goes to the
// error log and the error output beside them. Movies are reported the same way.

#include <cstdint>
#include <span>
#include <string>

#include "kit/gfx/image_codec.h"
#include "kit/system/module_failure.h"

// Why an image cannot be shown, in the message language ("a PNG file that is damaged or too
// large"); for a TIFF file whose reader is missing, `reader_failure` says why the TIFF module is
// (kit::TheTiffModuleFailure, as the kit found it).
std::string UndecodableImageText(const kit::UndecodableImage& why,
                                 const kit::ModuleFailure& reader_failure);
// Writes "pelta: <path> cannot be shown: <reason>" to the error output and the same line
// (without "pelta: ") to the error log.
void ReportUnreadableImage(const std::string& path, std::span<const uint8_t> bytes);
// The same line for a file whose reason the caller knows (a movie that did not open).
void ReportUnshowableFile(const std::string& path, const std::string& reason);
