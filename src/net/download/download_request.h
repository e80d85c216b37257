#pragma once

// The pieces of a download request that are worked out from the texts an event script gives:
// the file name taken from the address, the data and content type of a POST, and where the
// received file goes.

#include <string>
#include <string_view>

// The file name the address names: the text after the last "/" of the address without its
// query; "index.htm" for an address (without query) that ends with "/" or is shorter than two
// characters. Empty when the address has no "/" after its first character, and when the name
// could act as a path of its own ("." or "..", or one holding "\").
std::string FileNameFromUrl(std::string_view url);

struct PostData {
    std::string content_type = "application/x-www-form-urlencoded";
    std::string body;
};
// A POST text of the form (anything) "<<CONTENT>>" type "<<CONTENT_END>>" data sends only the
// data, with that type; any other text is sent as it stands. The data ends at its first zero
// byte, as a text does.
PostData ParsePostText(std::string_view text);

// `program_folder` + `path`, every "\" read as "/" and doubled separators folded.
std::string DestinationPath(std::string_view program_folder, std::string_view path);
// Whether a destination names a folder (ends with a separator).
bool NamesFolder(std::string_view path);
