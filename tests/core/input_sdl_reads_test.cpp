// The SDL backend reads only the keys that have changes waiting. Here a long scripted run of
// frames through the real backend (SDL's dummy video driver, synthetic events, a virtual pad) is
// held against the plain reading: every key's press queue read at every frame. The keyboard the
// backend shows must equal the plain one after every pump and every read, and the input state
// the game sees must equal the state built from the plain keyboard on the headless backend.

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "kit/backend/headless_backend.h"
#include "kit/backend/press_queue.h"
#include "kit/backend/sdl_backend.h"
#include "support/screenless_sdl.h"

namespace {

// Every scan code's queue, each one read at every end of a read.
class PlainKeys {
  public:
    void Change(int code, bool down) { queues_[size_t(code)].Set(down); }
    void EndRead() {
        for (kit::PressQueue& queue : queues_) queue.Read();
    }
    kit::KeyboardState Shown() const {
        kit::KeyboardState keys;
        for (size_t i = 0; i < queues_.size(); ++i) keys.down[i] = queues_[i].Shown() ? 1 : 0;
        return keys;
    }

  private:
    std::array<kit::PressQueue, kit::kScanCodeCount> queues_;
};

// What the devices showed the input update of one frame.
struct DeviceFrame {
    kit::KeyboardState keys;
    kit::MouseState mouse;
    kit::PadState pad;
    bool active = false;
};

// The input state's fields that game logic and the screens read, in one list.
std::vector<int64_t> Readings(const InputState& in) {
    std::vector<int64_t> out;
    auto add = [&](const auto& values) {
        for (auto v : values) out.push_back(v);
    };
    add(in.Keys);
    add(in.AllKeys);
    add(in.PreviousKeys);
    add(in.DirectionHeld);
    add(in.DirectionPressed);
    add(in.Buttons);
    add(in.ButtonsPressed);
    add(in.DeviceButtons);
    add(in.DevicePressed);
    add(in.FunctionHeld);
    add(in.FunctionPressed);
    add(in.MouseHeld);
    add(in.MousePressed);
    add(in.Joystick.buttons);
    add(in.Joystick.pov);
    add(in.Controller.buttons);
    add(std::array<int64_t, 40>{in.MouseX,
                                in.MouseY,
                                in.MouseDx,
                                in.MouseDy,
                                in.RawMouseX,
                                in.RawMouseY,
                                in.Wheel,
                                in.PadMask,
                                in.LeftStickX,
                                in.LeftStickY,
                                in.RightStickX,
                                in.RightStickY,
                                in.LeftTrigger,
                                in.RightTrigger,
                                in.HatRaw,
                                in.HatResolved,
                                in.EightWayHeld,
                                in.FourWayHeld,
                                in.FourWayPressed,
                                in.FourWayRepeat,
                                in.EightWayEntered,
                                in.EightWayRepeat,
                                in.VerticalHeld,
                                in.VerticalPressed,
                                in.VerticalRepeat,
                                in.HorizontalHeld,
                                in.HorizontalPressed,
                                in.HorizontalRepeat,
                                in.DecideRepeat,
                                in.CancelRepeat,
                                in.CtrlHeld,
                                in.ShiftHeld,
                                in.AltHeld,
                                in.CtrlPressed,
                                in.ShiftPressed,
                                in.EscapeHeld,
                                in.EscapePressed,
                                in.PrintHeld,
                                in.F10Released,
                                in.WindowsHeld});
    return out;
}

std::string KeysDiffer(const kit::KeyboardState& seen, const kit::KeyboardState& plain) {
    std::string out;
    for (int i = 0; i < kit::kScanCodeCount; ++i) {
        if (seen.down[size_t(i)] != plain.down[size_t(i)])
            out += " " + std::to_string(i) + (plain.down[size_t(i)] ? "(down)" : "(up)");
    }
    return out;
}

class SdlInputReads : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        backend_ = test_support::UseScreenlessSdlWindow("reads", &error);
        if (!backend_) GTEST_SKIP() << error;
        Game().ResetAll();
        SetGameScreen();
        // SDL takes pad changes only for a program with the keyboard focus, which the dummy
        // video driver never gives.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    void TearDown() override {
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
        Game().ResetAll();
        kit::UseHeadlessBackend();
    }
    static void SetGameScreen() {
        Game().globals.ScreenWidth = 640;
        Game().globals.ScreenHeight = 480;
        Game().globals.WindowScale = 1;
        Game().globals.TicksPerFrame = 1;
    }

    // A key's event, told to the plain queues as the backend takes it (the system's auto-repeat
    // is no change).
    void Key(int code, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(code);
        event.key.windowID = 1;
        test_support::PushSdlEvent(event);
        if (!repeat) plain_.Change(code, down);
    }
    static void Focus(bool gained) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        event.window.windowID = 1;
        test_support::PushSdlEvent(event);
    }
    static void Typed(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = 1;
        SDL_strlcpy(event.text.text, text, sizeof event.text.text);
        test_support::PushSdlEvent(event);
    }
    static void MouseButton(int button, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = static_cast<Uint8>(button);
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.windowID = 1;
        test_support::PushSdlEvent(event);
    }
    // Plugs the virtual pad in; false where SDL has none.
    bool PlugPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        return device_ >= 0;
    }
    SDL_Joystick* PadStick() const {
        return device_ < 0 ? nullptr
                           : SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
    }
    void UnplugPad() {
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        device_ = -1;
    }

    // One frame of the player: a pump, the input update, the readings kept. The backend's
    // keyboard is held against the plain queues after the pump and after the read.
    void Frame() {
        backend_->PumpEvents();
        ASSERT_EQ(KeysDiffer(backend_->Keyboard(), plain_.Shown()), "")
            << "after the pump of frame " << devices_.size();
        devices_.push_back(
            {plain_.Shown(), backend_->Mouse(), backend_->Pad(0), backend_->IsWindowActive()});
        UpdateInput();
        plain_.EndRead();
        ASSERT_EQ(KeysDiffer(backend_->Keyboard(), plain_.Shown()), "")
            << "after the read of frame " << devices_.size() - 1;
        readings_.push_back(Readings(Input()));
    }

    // The same frames on the headless backend, from the plain keyboard and the devices as the
    // backend showed them: the input state of each must be the one the backend gave.
    void ExpectTheSameStateFromThePlainKeys() {
        kit::HeadlessBackend& headless = kit::UseHeadlessBackend();
        headless.SetSystemLanguageName(language_);
        Game().ResetAll();
        SetGameScreen();
        for (size_t f = 0; f < devices_.size(); ++f) {
            const DeviceFrame& d = devices_[f];
            headless.PumpEvents();
            for (int i = 0; i < kit::kScanCodeCount; ++i)
                headless.SetKey(i, d.keys.down[size_t(i)] != 0);
            headless.SetMouse(d.mouse.x, d.mouse.y, d.mouse.buttons, d.mouse.inside);
            headless.SetPad(0, d.pad);
            headless.SetActive(d.active);
            UpdateInput();
            ASSERT_EQ(Readings(Input()), readings_[f]) << "frame " << f;
        }
    }

    kit::SdlBackend* backend_ = nullptr;
    std::string language_ = kit::CurrentBackend().SystemLanguageName();
    PlainKeys plain_;
    std::vector<DeviceFrame> devices_;
    std::vector<std::vector<int64_t>> readings_;
    int device_ = -1;
};

TEST_F(SdlInputReads, EveryFrameShowsWhatThePlainReadOfEveryKeyShows) {
    language_ = backend_->SystemLanguageName();
    Focus(true);
    Frame();
    // Held across frames, let go, tapped within a frame, pressed again before a read.
    Key(SDL_SCANCODE_DOWN, true);
    Frame();
    Key(SDL_SCANCODE_DOWN, true, true);
    Frame();
    Frame();
    Key(SDL_SCANCODE_DOWN, false);
    Key(SDL_SCANCODE_RETURN, true);
    Key(SDL_SCANCODE_RETURN, false);
    Frame();
    Key(SDL_SCANCODE_LSHIFT, true);
    Frame();
    Key(SDL_SCANCODE_LSHIFT, false);
    Key(SDL_SCANCODE_LSHIFT, true);
    Frame();
    Frame();
    Key(SDL_SCANCODE_LSHIFT, false);
    // More taps than a queue keeps, and the highest scan code.
    for (int i = 0; i < 8; ++i) {
        Key(SDL_SCANCODE_Z, true);
        Key(SDL_SCANCODE_Z, false);
    }
    Key(kit::kScanCodeCount - 1, true);
    for (int i = 0; i < 6; ++i) Frame();
    Key(kit::kScanCodeCount - 1, false);
    // Text entry: typed text and editing keys beside the keys the game reads.
    backend_->SetTextInput(true);
    Key(SDL_SCANCODE_A, true);
    Typed("a");
    Key(SDL_SCANCODE_BACKSPACE, true);
    Frame();
    Key(SDL_SCANCODE_A, false);
    Key(SDL_SCANCODE_BACKSPACE, false);
    Frame();
    const std::vector<kit::TextInputEvent> typed = backend_->TakeTextInput();
    backend_->SetTextInput(false);
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0].kind, kit::TextInputEvent::Kind::kTyped);
    EXPECT_EQ(typed[0].text, "a");
    EXPECT_EQ(typed[1].key, kit::TextInputEvent::Key::kBackspace);
    // The mouse moves and clicks.
    for (int i = 0; i < 4; ++i) {
        backend_->WarpMouse(40 + 90 * i, 30 + 70 * i);
        if (i == 1) MouseButton(SDL_BUTTON_LEFT, true);
        if (i == 2) MouseButton(SDL_BUTTON_LEFT, false);
        Frame();
    }
    // The window loses the focus with a key held, and gets it back.
    Key(SDL_SCANCODE_UP, true);
    Frame();
    Focus(false);
    Frame();
    Key(SDL_SCANCODE_UP, false);
    Key(SDL_SCANCODE_LEFT, true);
    Frame();
    Focus(true);
    Frame();
    Key(SDL_SCANCODE_LEFT, false);
    Frame();
    // A pad plugged in, its buttons and stick used, and taken away.
    if (PlugPad()) {
        Frame();
        EXPECT_TRUE(devices_.back().pad.connected) << "the virtual pad was not opened";
        if (SDL_Joystick* stick = PadStick()) {
            SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
            SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 30000);
            Frame();
            Key(SDL_SCANCODE_X, true);
            SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
            SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
            Frame();
            Key(SDL_SCANCODE_X, false);
            Frame();
        }
        UnplugPad();
        Frame();
        Frame();
    }
    // A long run of random keys, repeats and reads.
    std::mt19937 random(7);
    const int codes[] = {SDL_SCANCODE_UP,        SDL_SCANCODE_DOWN,
                         SDL_SCANCODE_RETURN,    SDL_SCANCODE_ESCAPE,
                         SDL_SCANCODE_SPACE,     SDL_SCANCODE_F5,
                         SDL_SCANCODE_KP_8,      SDL_SCANCODE_RSHIFT,
                         SDL_SCANCODE_X,         0,
                         kit::kScanCodeCount - 1};
    std::array<bool, kit::kScanCodeCount> down{};
    for (int frame = 0; frame < 300; ++frame) {
        const int changes = static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            const int code = codes[random() % std::size(codes)];
            const bool repeat = down[size_t(code)] && random() % 3 == 0;
            if (!repeat) down[size_t(code)] = !down[size_t(code)];
            Key(code, down[size_t(code)], repeat);
        }
        Frame();
        if (HasFatalFailure()) return;
    }
    ExpectTheSameStateFromThePlainKeys();
}

}  // namespace
