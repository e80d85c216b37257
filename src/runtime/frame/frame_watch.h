#pragma once

// Two fixed points of every frame where a test harness may look at the game or change it: just
// before the map's update of a frame (the reset frame's update is not a frame of its own; a
// transfer's update comes first in its frame), and just after the frame's parallel common events
// ran. The player watches nothing; the tests' frame driver counts and steers its frames here.

#include <functional>

struct FrameWatch {
    std::function<void()> BeforeMapUpdate;
    std::function<void()> AfterCommonEvents;
};

// The frame loop's watchers (none unless a test sets them).
FrameWatch& FrameWatchers();
