/*
 * Implements the screenless backend. Each presented frame is copied row by row into a packed
 * buffer that tests can read. A virtual clock moves only when it is read or slept on. Scripted
 * input, kept in a map keyed by frame count, is applied at each PumpEvents once that many frames
 * were presented. Requests to the outside world (message boxes, URLs, files, restarts, the
 * clipboard) are recorded, not carried out. Key presses from a schedule or SetKey pass through
 * ReportEditingKey, so editing keys reach the text queue only while text input is on.
 */
#include "kit/backend/headless_backend.h"

#include <cstring>

namespace kit {

HeadlessBackend::HeadlessBackend() = default;

bool HeadlessBackend::OpenWindow(const WindowSettings& settings) {
    settings_ = settings;
    window_open_ = true;
    return true;
}

void HeadlessBackend::CloseWindow() {
    window_open_ = false;
}

void HeadlessBackend::ResizeScreen(int width, int height) {
    settings_.screen_width = width;
    settings_.screen_height = height;
}

void HeadlessBackend::Present(const FrameView& frame) {
    PresentChange(frame, FrameChange{});
}

// A frame with no pixels, a size of zero or less, or rows shorter than width * 4 bytes still
// counts as presented but clears the kept frame to 0 by 0. Otherwise each row is copied from its
// stride into the packed buffer: a frame 3 pixels wide with a stride of 16 keeps 12 bytes of each
// row and skips 4.
void HeadlessBackend::PresentChange(const FrameView& frame, const FrameChange& change) {
    last_change_ = change;
    ++present_count_;
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 ||
        frame.stride_bytes < frame.width * 4) {
        last_frame_.clear();
        last_frame_width_ = 0;
        last_frame_height_ = 0;
    } else {
        last_frame_width_ = frame.width;
        last_frame_height_ = frame.height;
        last_frame_.resize(static_cast<size_t>(frame.width) * frame.height);
        const auto* row = reinterpret_cast<const uint8_t*>(frame.pixels);
        for (int y = 0; y < frame.height; ++y) {
            std::memcpy(&last_frame_[static_cast<size_t>(y) * frame.width], row,
                        static_cast<size_t>(frame.width) * 4);
            row += frame.stride_bytes;
        }
    }
    // The watcher runs after the copy, so it can already read the frame it is told of.
    if (on_present_) on_present_(present_count_);
}

bool HeadlessBackend::ShowLastFrameAgain() {
    // With no frame kept, or after an invalid one, nothing is shown and no count moves.
    if (last_frame_.empty()) return false;
    ++present_count_;
    ++repeat_count_;
    if (on_present_) on_present_(present_count_);
    return true;
}

uint32_t HeadlessBackend::LastFramePixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= last_frame_width_ || y >= last_frame_height_) return 0;
    return last_frame_[static_cast<size_t>(y) * last_frame_width_ + x];
}

void HeadlessBackend::ApplyScheduledInput() {
    // The map keeps its keys in order, so entries apply oldest first, and every entry already due
    // applies in this one pump: after 3 presents, entries for frames 2 and 3 both apply, and the
    // later one's state wins.
    while (!schedule_.empty() && schedule_.begin()->first <= present_count_) {
        const ScriptedInput& in = schedule_.begin()->second;
        for (int code = 0; code < kScanCodeCount; ++code) {
            // Compares against the state before this entry, so only keys newly down report an
            // editing key; a key held across entries reports once.
            if (in.keys.down[code] != 0 && keys_.down[code] == 0) ReportEditingKey(code);
        }
        keys_ = in.keys;
        mouse_ = in.mouse;
        // Wheel notches add up across entries, while every other field replaces the current state.
        wheel_ += in.wheel;
        pads_ = in.pads;
        touches_ = in.touches;
        active_ = in.active;
        if (in.close_window) close_requested_ = true;
        schedule_.erase(schedule_.begin());
    }
}

bool HeadlessBackend::PumpEvents() {
    ++pump_count_;
    if (on_pump_) on_pump_(pump_count_);
    ApplyScheduledInput();
    // Once closed, the backend stays closed: every later pump returns false.
    if (close_requested_) closed_ = true;
    return !closed_;
}

int64_t HeadlessBackend::Microseconds() {
    // fetch_add returns the old value, so every read is one step later than the one before.
    // Starting from 0, the first read gives 10 and the second 20.
    return now_us_.fetch_add(kClockStepMicros) + kClockStepMicros;
}

int64_t HeadlessBackend::Milliseconds() {
    // This read goes through Microseconds, so it also moves the clock one step.
    return Microseconds() / 1000;
}

void HeadlessBackend::SleepMilliseconds(int64_t ms) {
    if (ms <= 0) return;
    now_us_ += ms * 1000;
    slept_ms_ += ms;
}

void HeadlessBackend::SleepUntilMicroseconds(int64_t deadline) {
    // The compare-exchange only moves the clock forward. A deadline already passed leaves the
    // clock as it is and counts no sleep. A failed exchange reloads now and tries again, so a
    // clock step made by another thread is not lost.
    const int64_t woken = deadline + wake_lateness_us_;
    int64_t now = now_us_.load();
    while (now < woken && !now_us_.compare_exchange_weak(now, woken)) {
    }
    // Sleep is counted in whole milliseconds, rounded down: waking 2500 microseconds later adds 2.
    if (now < woken) slept_ms_ += (woken - now) / 1000;
}

int64_t HeadlessBackend::WallClockSeconds() {
    // Follows virtual time, so it advances only with the clock: 1.5 virtual seconds gives the base
    // + 1.
    return wall_clock_base_ + now_us_ / 1000000;
}

DesktopRect HeadlessBackend::GetWindowRect() const {
    // The scaled size is rounded to the nearest pixel: a width of 320 at scale 1.5 gives 480.
    return {window_x_, window_y_,
            static_cast<int>(settings_.screen_width * settings_.window_scale + 0.5),
            static_cast<int>(settings_.screen_height * settings_.window_scale + 0.5)};
}

void HeadlessBackend::MoveWindow(int x, int y) {
    window_x_ = x;
    window_y_ = y;
}

void HeadlessBackend::ConfineMouse(const DesktopRect* area) {
    if (area) {
        confinement_ = *area;
    } else {
        confinement_.reset();
    }
}

int HeadlessBackend::TakeWheel() {
    int w = wheel_;
    wheel_ = 0;
    return w;
}

void HeadlessBackend::WarpMouse(int x, int y) {
    mouse_.x = x;
    mouse_.y = y;
    // Only the logical screen counts as inside: x equal to screen_width is already outside.
    mouse_.inside = x >= 0 && y >= 0 && x < settings_.screen_width && y < settings_.screen_height;
}

PadState HeadlessBackend::Pad(int index) const {
    if (index < 0 || index >= kMaxPads) return PadState{};
    return pads_[index];
}

MessageBoxAnswer HeadlessBackend::ShowMessageBox(const std::string& caption,
                                                 const std::string& text,
                                                 MessageBoxButtons buttons) {
    // Without a queued answer, the box is answered with its first button.
    MessageBoxAnswer answer =
        buttons == MessageBoxButtons::kYesNo ? MessageBoxAnswer::kYes : MessageBoxAnswer::kOk;
    // Queued answers are used in order and none twice; the record keeps the window title as it
    // stands at the time of the box.
    if (next_answer_ < answers_.size()) answer = answers_[next_answer_++];
    message_boxes_.push_back({caption, text, buttons, answer, settings_.title});
    return answer;
}

bool HeadlessBackend::SetClipboardText(const std::string& text) {
    if (!clipboard_writable_) return false;
    clipboard_ = text;
    return true;
}

bool HeadlessBackend::OpenUrl(const std::string& url) {
    opened_urls_.push_back(url);
    return true;
}

bool HeadlessBackend::OpenFile(const std::string& path) {
    opened_files_.push_back(path);
    return true;
}

bool HeadlessBackend::OpenToolWindow(const std::string& title, const DesktopRect& rect) {
    // Opening again while already open keeps the last picture and any pending input; only opening
    // from closed clears them.
    if (!tool_open_) {
        tool_frame_.clear();
        tool_frame_width_ = tool_frame_height_ = 0;
        tool_input_ = {};
    }
    tool_open_ = true;
    tool_title_ = title;
    tool_rect_ = rect;
    return true;
}

void HeadlessBackend::CloseToolWindow() {
    tool_open_ = false;
    tool_input_ = {};
}

void HeadlessBackend::PresentToolWindow(const FrameView& frame) {
    // While closed, or for an invalid frame, the call does nothing, so the previous picture and
    // the count stay.
    if (!tool_open_ || frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 ||
        frame.stride_bytes < frame.width * 4) {
        return;
    }
    ++tool_present_count_;
    tool_frame_width_ = frame.width;
    tool_frame_height_ = frame.height;
    tool_frame_.resize(static_cast<size_t>(frame.width) * frame.height);
    const auto* row = reinterpret_cast<const uint8_t*>(frame.pixels);
    for (int y = 0; y < frame.height; ++y) {
        std::memcpy(&tool_frame_[static_cast<size_t>(y) * frame.width], row,
                    static_cast<size_t>(frame.width) * 4);
        row += frame.stride_bytes;
    }
}

ToolWindowInput HeadlessBackend::TakeToolWindowInput() {
    ToolWindowInput taken;
    // The swap hands over the pending input and leaves an empty one behind. While closed, an empty
    // input is returned and anything queued stays.
    if (tool_open_) std::swap(taken, tool_input_);
    return taken;
}

bool HeadlessBackend::RequestRestart(const std::vector<std::string>& argv) {
    restarts_.push_back(argv);
    return true;
}

void HeadlessBackend::ScheduleInput(uint64_t frame, const ScriptedInput& input) {
    // Replaces any entry already scheduled for that frame.
    schedule_[frame] = input;
}

void HeadlessBackend::SetKey(int scan_code, bool down) {
    if (scan_code < 0 || scan_code >= kScanCodeCount) return;
    // Only a change from up to down reports an editing key, so a key held down does not repeat.
    if (down && keys_.down[scan_code] == 0) ReportEditingKey(scan_code);
    keys_.down[scan_code] = down ? 1 : 0;
}

void HeadlessBackend::SetMouse(int x, int y, uint32_t buttons, bool inside) {
    mouse_.x = x;
    mouse_.y = y;
    mouse_.buttons = buttons;
    mouse_.inside = inside;
}

void HeadlessBackend::SetPad(int index, const PadState& pad) {
    if (index < 0 || index >= kMaxPads) return;
    pads_[index] = pad;
}

HeadlessBackend& UseHeadlessBackend() {
    auto backend = std::make_unique<HeadlessBackend>();
    // The reference is taken before the move, because the pointer is empty afterwards.
    HeadlessBackend& ref = *backend;
    SetBackend(std::move(backend));
    return ref;
}

void HeadlessBackend::SetTextInput(bool on) {
    text_input_on_ = on;
    // Turning text input off drops text that has not been taken yet.
    if (!on) typed_.clear();
}

std::vector<TextInputEvent> HeadlessBackend::TakeTextInput() {
    std::vector<TextInputEvent> taken;
    // The swap returns everything queued and leaves the queue empty for the next call.
    taken.swap(typed_);
    return taken;
}

void HeadlessBackend::ReportEditingKey(int scan_code) {
    const TextInputEvent::Key key = EditingKeyOfScanCode(scan_code);
    // Scan codes with no editing meaning map to kNone and add nothing. The event goes through
    // TypeText, so it is dropped while text input is off.
    if (key != TextInputEvent::Key::kNone) TypeText({TextInputEvent::Kind::kKey, {}, 0, key});
}

void HeadlessBackend::TypeText(const TextInputEvent& event) {
    if (text_input_on_) typed_.push_back(event);
}

}  // namespace kit
