#include "core/files/file_utils.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/errors/message_box.h"
#include "core/text/text_encoding.h"
#include "kit/files/folder_names.h"
#include "kit/files/host_files.h"
#include "kit/files/path.h"
#include "kit/files/path_resolver.h"
#include "messages/message_dictionary.h"

namespace {

// Paths of the folder move were held in fixed buffers; longer ones are refused.
constexpr size_t kMaxMovePathLength = 262;

std::string WithTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return kit::FoldCase(std::string(a)) == kit::FoldCase(std::string(b));
}

struct HostEntry {
    std::string name;
    bool is_folder;
};

// The real folder's entries (archives play no part in moving downloaded files). Symbolic links
// are left out: moving through one would move and delete files outside the game.
std::vector<HostEntry> ListHostFolder(const std::string& folder) {
    std::vector<HostEntry> entries;
    const std::string resolved = kit::ResolvePath(folder);
    for (std::string& name : kit::ReadFolderNames(resolved).value_or(std::vector<std::string>{})) {
        std::error_code type_error;
        const std::filesystem::file_status status =
            std::filesystem::symlink_status(std::filesystem::path(resolved) / name, type_error);
        if (type_error || std::filesystem::is_symlink(status)) continue;
        entries.push_back({std::move(name), std::filesystem::is_directory(status)});
    }
    return entries;
}

int MoveTree(const std::string& source, const std::string& destination) {
    if (source.size() > kMaxMovePathLength || destination.size() > kMaxMovePathLength) {
        return 0;
    }
    kit::MakeFolder(destination);
    // The listing is taken whole before anything moves, so the walk never sees its own work.
    for (const HostEntry& entry : ListHostFolder(source)) {
        if (entry.name.empty() || entry.name[0] == '.') {
            continue;
        }
        std::string from = source + entry.name;
        std::string to = destination + entry.name;
        if (entry.is_folder) {
            if (MoveTree(from + "/", to + "/") == 0) {
                return 0;
            }
            kit::RemoveEmptyFolder(from);
        } else {
            if (!kit::CopyFile(from, to, true)) {
                return 0;
            }
            kit::DeleteFile(from);
        }
    }
    return 1;
}

}  // namespace

std::u16string GetProgramDirectoryW() {
    return Utf8ToWide(GetProgramDirectory());
}

std::string GetProgramDirectory() {
    return kit::ProgramFolder();
}

std::string MakeDirectories(std::string_view relative_path, std::string_view base_folder) {
    std::string relative = ReplaceAll(relative_path, "\\", "/");
    for (size_t at = relative.find(".."); at != std::string::npos; at = relative.find("..")) {
        relative.erase(at, 2);
    }
    std::string base = ReplaceAll(base_folder, "//", "/");
    if (!base.empty()) {
        kit::SetCurrentFolder(base);
    }
    // Folders are made below the base even when it lacks its closing "/" or is empty (then
    // the current folder), so that a path that began with "/" stays below it too.
    std::string folder = base.empty() ? "./" : WithTrailingSlash(base);
    size_t part_start = 0;
    if (relative.size() >= 2) {
        for (size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', part_start)) {
            folder += relative.substr(part_start, slash - part_start) + "/";
            kit::MakeFolder(folder);
            part_start = slash + 1;
        }
    }
    if (!base.empty()) {
        kit::SetCurrentFolder(base);
    }
    size_t last_slash = relative.rfind('/');
    return last_slash == std::string::npos ? relative : relative.substr(last_slash + 1);
}

int MoveDirectoryTree(std::string_view source, std::string_view destination) {
    if (source.empty() || destination.empty()) {
        return 0;
    }
    std::string from = WithTrailingSlash(ReplaceAll(source, "\\", "/"));
    std::string to = WithTrailingSlash(ReplaceAll(destination, "\\", "/"));
    if (from.size() > kMaxMovePathLength || to.size() > kMaxMovePathLength) {
        return 0;
    }
    if (!kit::IsFolder(from) || EqualIgnoringAsciiCase(from, to)) {
        return 0;
    }
    // Two spellings of one folder, or a destination inside the source, would make the move
    // copy the tree into itself.
    std::string real_from = WithTrailingSlash(kit::ResolvePath(from));
    std::string real_to = WithTrailingSlash(kit::ResolvePath(to));
    if (real_to.starts_with(real_from) || EqualIgnoringAsciiCase(real_from, real_to)) {
        return 0;
    }
    return MoveTree(from, to);
}

bool WriteTextFile(std::string_view text, std::string_view path) {
    std::string_view body = text.substr(0, text.find('\0'));
    std::string bytes;
    bytes.reserve(body.size() + body.size() / 16);
    for (char c : body) {
        if (c == '\n') {
            bytes += '\r';
        }
        bytes += c;
    }
    if (kit::WriteWholeFile(std::string(path), bytes)) {
        return true;
    }
    std::string message =
        LookupMessageText("%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。");
    size_t at = message.find("%s");
    if (at != std::string::npos) {
        message.replace(at, 2, path);
    }
    ShowMessageBox(LookupMessageText("書き込みエラー"), message, MessageBoxButtons::Ok);
    return false;
}
