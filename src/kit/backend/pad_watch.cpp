/*
 * Watches device folders with inotify on a thread of its own and raises a flag when their contents
 * change, so that pads are looked for only after a change. PadLookSchedule then grants a few looks
 * after each change, or a look on every call when no watch runs. The thread blocks in poll on the
 * inotify descriptor and an eventfd, which the destructor writes to stop it. Folders missing at
 * the start are watched once any change arrives.
 */
#include "kit/backend/pad_watch.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <utility>

#include "kit/system/thread_start.h"

namespace kit {

namespace {

constexpr uint32_t kFolderChanges = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM;

}  // namespace

DeviceFolderWatch::DeviceFolderWatch(std::vector<std::string> folders)
    : folders_(std::move(folders)), watches_(folders_.size(), -1) {
    notify_fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // If either descriptor fails, the constructor returns before any watch or thread is set up.
    if (notify_fd_ < 0 || stop_fd_ < 0) return;
    WatchMissingFolders();
    bool any = false;
    for (int watch : watches_) any = any || watch >= 0;
    // Without its thread no change would be seen: SDL then looks at every read of events.
    if (any && !StartThread(thread_, [this] { Run(); })) {
        ReportNoThread(WithoutThread::kPadsLookedForEveryFrame);
        return;
    }
    // Set only when at least one folder is watched and its thread runs.
    watching_ = any;
}

DeviceFolderWatch::~DeviceFolderWatch() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // Writing to the eventfd wakes the thread's poll, which then returns at the check of
        // fds[1].
        if (write(stop_fd_, &one, sizeof one) != sizeof one) {
            // The thread cannot be woken: it keeps its descriptors until the process ends.
            thread_.detach();
            return;
        }
        thread_.join();
    }
    if (notify_fd_ >= 0) close(notify_fd_);
    if (stop_fd_ >= 0) close(stop_fd_);
}

void DeviceFolderWatch::WatchMissingFolders() {
    for (size_t i = 0; i < folders_.size(); ++i) {
        if (watches_[i] < 0)
            watches_[i] = inotify_add_watch(notify_fd_, folders_[i].c_str(), kFolderChanges);
    }
}

void DeviceFolderWatch::Run() {
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd fds[2] = {{notify_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // A stop request wins even when folder events are also pending.
        if (fds[1].revents != 0) return;
        bool any = false;
        while (read(notify_fd_, events, sizeof events) > 0) any = true;
        if (!any) continue;
        // A folder that was missing may have been made by this change.
        WatchMissingFolders();
        changed_.store(true, std::memory_order_release);
    }
}

bool PadLookSchedule::Due(bool pad_open, bool devices_changed) {
    if (!watching_ || pad_open) return true;
    // A change restarts the count. With K = kLooksAfterChange, this call and the K - 1 calls after
    // it return true, and later calls return false until the next change.
    if (devices_changed) looks_left_ = kLooksAfterChange;
    if (looks_left_ == 0) return false;
    --looks_left_;
    return true;
}

}  // namespace kit
