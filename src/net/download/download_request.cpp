/*
 * Works out the parts of a download request from script texts with four independent free
 * functions: the file name an address names, a POST body and content type from a marked text, a
 * destination joined under the program folder, and whether a destination names a folder.
 */
#include "net/download/download_request.h"

namespace {

constexpr std::string_view kContentStart = "<<CONTENT>>";
constexpr std::string_view kContentEnd = "<<CONTENT_END>>";

}  // namespace

std::string FileNameFromUrl(std::string_view url) {
    const std::string_view address = url.substr(0, url.find('?'));
    if (address.size() < 2 || address.back() == '/') return "index.htm";
    const size_t slash = address.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return {};
    std::string name(address.substr(slash + 1));
    // On this system "\" separates folders too, so a name holding one would leave the folder.
    if (name == "." || name == ".." || name.find('\\') != std::string::npos) return {};
    return name;
}

PostData ParsePostText(std::string_view text) {
    PostData post;
    const size_t start = text.find(kContentStart);
    // Without the start marker, or with no end marker after it, the whole text becomes the body
    // with the default content type.
    const size_t end = start == std::string_view::npos
                           ? start
                           : text.find(kContentEnd, start + kContentStart.size());
    if (end != std::string_view::npos) {
        const size_t type_at = start + kContentStart.size();
        post.content_type = std::string(text.substr(type_at, end - type_at));
        text = text.substr(end + kContentEnd.size());
    }
    post.body = std::string(text.substr(0, text.find('\0')));
    return post;
}

std::string DestinationPath(std::string_view program_folder, std::string_view path) {
    std::string joined = std::string(program_folder) + std::string(path);
    std::string out;
    out.reserve(joined.size());
    for (char c : joined) {
        if (c == '\\') c = '/';
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

bool NamesFolder(std::string_view path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}
