#pragma once

// Temporary files that a writer makes beside the file it replaces and renames over it once the
// file is whole. A process killed between the two leaves its temporary behind, and no one else
// will ever remove it. This removes such files, with care for every other file: another living
// writer's temporary, whatever a link leads to, and files that are no temporaries at all stay.
//
// A temporary counts as abandoned only when lstat shows a regular file (nothing else is even
// opened), it was last changed before this process started (so neither this process nor a writer
// started since is making it), and no living process holds its lock: each writer locks its
// temporary (flock) while it writes, and a lock ends with its process. The name is checked once
// more under the lock, just before it is removed. Plain POSIX calls: any thread may use it.

#include <functional>
#include <string>
#include <string_view>

namespace kit {

// Removes the files of `folder` (an absolute path) whose names `is_temporary` accepts and that
// were abandoned by their writers, as above. Returns how many were removed. Leaves the file
// layer's folder listings as they were: a caller on the game thread forgets them.
int RemoveAbandonedFiles(const std::string& folder,
                         const std::function<bool(std::string_view name)>& is_temporary);

// Locks the temporary file open as `fd` for its writer, so that RemoveAbandonedFiles of another
// process leaves it. A file system without locks only loses that protection, for files younger
// than that process.
void LockTemporaryForWriting(int fd);

}  // namespace kit
