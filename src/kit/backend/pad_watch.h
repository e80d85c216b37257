#pragma once

// When the backend lets SDL look at the game pads. SDL's look at the pads (its udev monitor and
// its HID discovery, two polls of their own) made at every read of the window's events costs
// 120 system calls a second at 60 frames a second on a machine with no pad at all. Here SDL
// looks only while a pad is open (its buttons, sticks and removal come through that look), for a
// while after the device folders changed (a pad plugged in appears there first), and at every
// read of events where the folders cannot be watched.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kit {

// Watches folders for entries made, removed or changed, on a thread of its own that sleeps
// until the system reports a change. A folder missing at the start is watched from the first
// change in another one after it appears ({"/dev", "/dev/input"}: the input folder comes with
// the first input device).
class DeviceFolderWatch {
  public:
    explicit DeviceFolderWatch(std::vector<std::string> folders);
    ~DeviceFolderWatch();
    DeviceFolderWatch(const DeviceFolderWatch&) = delete;
    DeviceFolderWatch& operator=(const DeviceFolderWatch&) = delete;

    // False when no folder could be watched: changes go unseen.
    bool Watching() const { return watching_; }
    // Whether anything changed since the last call.
    bool TakeChange() { return changed_.exchange(false, std::memory_order_acq_rel); }

  private:
    void Run();
    void WatchMissingFolders();

    std::vector<std::string> folders_;
    std::vector<int> watches_;  // per folder, -1 while not watched
    int notify_fd_ = -1;
    int stop_fd_ = -1;
    bool watching_ = false;
    std::atomic<bool> changed_{false};
    std::thread thread_;
};

// Decides, read of events by read of events, whether SDL looks at the pads.
class PadLookSchedule {
  public:
    // Reads of events that look at the pads after the folders changed (and after the start): a
    // pad's device is announced by the system a little after its entry appears, and its rights
    // are set later still. About three seconds at 60 reads a second.
    static constexpr int kLooksAfterChange = 180;

    // `watching`: changes in the device folders are seen; without, every read looks.
    explicit PadLookSchedule(bool watching) : watching_(watching) {}
    bool Due(bool pad_open, bool devices_changed);

  private:
    bool watching_;
    int looks_left_ = kLooksAfterChange;
};

}  // namespace kit
