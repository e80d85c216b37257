/*
 * Builds the 147 system-value rows and SystemField's width-aware read and write. Each row starts
 * from State, Live, Reads or None, which choose where the value lives. ReadOnly, Adjusted, Then
 * and Does then shape the write path: refuse it, replace or veto the value, add an effect after
 * storing, or run an effect instead. Field functions resolve a pointer on every call: kState rows
 * point into the linked SystemState, so a save snapshot's store reaches the snapshot, while the
 * other field functions always point into the live game. A compile-time check keeps row i at
 * number i, so FindSystemValueRow is a direct index.
 */
#include "interpreter/variables/system_value_table.h"

#include <algorithm>
#include <array>

#include "core/frame/frame_clock.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/input/key_config.h"
#include "core/random/game_random.h"
#include "data/settings/game_settings.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/live_world.h"
#include "interpreter/variables/system_value_effects.h"
#include "kit/backend/backend.h"
#include "messages/message_language.h"
#include "sound/manager/sound_manager.h"

namespace {

using Kind = SystemValueKind;
using Width = SystemField::Width;
using FieldFn = SystemField (*)(SystemState&);
using ReadFn = int32_t (*)(const SystemValueAccess&);
using AdjustFn = bool (*)(const SystemValueAccess&, int32_t&);
using EffectFn = void (*)(const SystemValueAccess&, int32_t);

// --- Fields ---------------------------------------------------------------------------------

// A field of the SystemState the store is linked to.
template <auto Member, Width W = Width::kInt32>
SystemField StateField(SystemState& s) {
    // The pointer is good only while the linked SystemState lives; it is worked out again at each
    // access.
    return {static_cast<void*>(&(s.*Member)), W};
}
template <auto Member, size_t I>
SystemField StateElement(SystemState& s) {
    return {static_cast<void*>(&(s.*Member)[I]), Width::kInt32};
}
// The five follower shadows; a record loaded from an older save may hold fewer.
template <size_t I>
SystemField FollowerShadow(SystemState& s) {
    // Missing shadows are filled with -1. A resize may move the vector's storage, so a pointer
    // taken before it must not be kept.
    if (s.FollowerShadows.size() < 5) s.FollowerShadows.resize(5, -1);
    return {static_cast<void*>(&s.FollowerShadows[I]), Width::kInt32};
}
// Fields of the live game, whatever store reads them.
template <auto Member, Width W = Width::kInt32>
SystemField LiveStateField(SystemState&) {
    // The linked state is ignored: every store reaches the same live field.
    return {static_cast<void*>(&(Game().state.*Member)), W};
}
template <auto Member>
SystemField ControlField(SystemState&) {
    return {static_cast<void*>(&(Game().control.*Member)), Width::kInt32};
}
template <size_t I>
SystemField DownloadField(SystemState&) {
    return {static_cast<void*>(&Game().control.DownloadProgress[I]), Width::kInt32};
}
template <auto Member>
SystemField GlobalField(SystemState&) {
    return {static_cast<void*>(&(Game().globals.*Member)), Width::kInt32};
}
template <auto Member>
SystemField InputField(SystemState&) {
    return {static_cast<void*>(&(Input().*Member)), Width::kInt32};
}

// --- Reads -----------------------------------------------------------------------------------

int32_t MessageShown(const SystemValueAccess&) {
    return Game().control.Windows.MessageShown;
}
int32_t ChoiceCursor(const SystemValueAccess&) {
    return Game().control.Windows.ChoiceResult;
}
int32_t MainInterpreterRunning(const SystemValueAccess&) {
    return MainInterpreter().IsInterpreterRunning() ? 1 : 0;
}
int32_t PlayClockMilliseconds(const SystemValueAccess&) {
    return ReadPlayClockMilliseconds();
}
int32_t PlayerMoving(const SystemValueAccess&) {
    return TheLiveWorld().PlayerIsMoving() ? 1 : 0;
}
template <int32_t Slot, bool Keyboard>
int32_t KeyConfigCode(const SystemValueAccess& a) {
    // The linked state is passed on, so a snapshot's store reads the snapshot's key configuration.
    return GetKeyConfig(Slot, Keyboard, &a.linked);
}
int32_t DaylightSaving(const SystemValueAccess&) {
    return ReadDaylightSaving();
}
template <int Part>
int32_t ClockPart(const SystemValueAccess&) {
    return ReadClockPart(Part);
}
int32_t ScreenSizeCode(const SystemValueAccess&) {
    const GameSettingsView& settings = Game().settings;
    // Only the three sizes 320x240, 640x480 and 800x600 have codes, 0 to 2; any other size reads
    // -1.
    if (settings.GameWidth == 320 && settings.GameHeight == 240) return 0;
    if (settings.GameWidth == 640 && settings.GameHeight == 480) return 1;
    if (settings.GameWidth == 800 && settings.GameHeight == 600) return 2;
    return -1;
}
// The runtime always draws in software.
int32_t SoftwareDrawing(const SystemValueAccess&) {
    return 1;
}
// The pitch of the BGM or BGS as the sound manager plays it.
template <int Channel>
int32_t MusicPitch(const SystemValueAccess&) {
    return TheSoundManager().Music(Channel).PitchPercent;
}
int32_t ScrollX(const SystemValueAccess&) {
    return ReadMapViewScrollX();
}
int32_t ScrollY(const SystemValueAccess&) {
    return ReadMapViewScrollY();
}
int32_t RandomSeed(const SystemValueAccess&) {
    return GameRandom(kGameRandomGet);
}
int32_t WindowActive(const SystemValueAccess&) {
    return kit::CurrentBackend().IsWindowActive() ? 1 : 0;
}
int32_t TestPlay(const SystemValueAccess&) {
    return Game().globals.TestPlayFlag;
}
int32_t ProgramVersion(const SystemValueAccess&) {
    return Game().globals.ProgramVersion;
}
int32_t Scale() {
    // A WindowScale of 0 or less counts as 1, so the width and height reads never divide by zero.
    return std::max(1, Game().globals.WindowScale);
}
int32_t GameWidth(const SystemValueAccess&) {
    // Example: a ScreenWidth of 1280 with a WindowScale of 2 reads 640.
    return Game().globals.ScreenWidth / Scale();
}
int32_t GameHeight(const SystemValueAccess&) {
    return Game().globals.ScreenHeight / Scale();
}
int32_t ChipSizeSetting(const SystemValueAccess&) {
    // The setting is reread as a signed byte, so a stored 255 reads -1.
    return static_cast<int8_t>(Game().settings.ChipSizeSetting);
}
int32_t WindowScale(const SystemValueAccess&) {
    return Game().globals.WindowScale;
}
int32_t Magnification(const SystemValueAccess&) {
    return ReadWindowMagnification();
}
int32_t ScreenMode(const SystemValueAccess&) {
    return ReadScreenMode();
}
int32_t Language(const SystemValueAccess&) {
    return MessageLanguage();
}

// --- Adjustments before storing ----------------------------------------------------------

// -1 gives the window positions their defaults for the chip size and magnification.
bool MessageWindowXDefault(const SystemValueAccess&, int32_t& v) {
    // With ChipSize 16 the defaults are 8 here, 152 for the message window's y, 160 for the choice
    // window's x, and 170 / scale (85 at scale 2) for its y.
    if (v == -1) v = Game().globals.ChipSize / 2;
    return true;
}
bool MessageWindowYDefault(const SystemValueAccess&, int32_t& v) {
    if (v == -1) v = int32_t(Game().globals.ChipSize * 9.5);
    return true;
}
bool ChoiceWindowXDefault(const SystemValueAccess&, int32_t& v) {
    if (v == -1) v = Game().globals.ChipSize * 10;
    return true;
}
bool ChoiceWindowYDefault(const SystemValueAccess&, int32_t& v) {
    if (v == -1) v = 170 / Scale();
    return true;
}
// The choice margins came with data version 230.
bool ChoiceMarginsKnown(const SystemValueAccess&, int32_t&) {
    // A false return refuses the write, so at data version 229 or below the margins keep their
    // value.
    return Game().globals.DataVersion > 229;
}
// The playing music takes a new correction at once, as written (before it is clamped), but
// only from the live game's state.
template <int Channel>
bool MusicCorrection(const SystemValueAccess& a, int32_t& v) {
    // The sound manager gets the value before the row's lower bound of 0 applies: writing -5
    // passes -5 to SetMasterVolume and stores 0.
    if (a.Live()) SetMasterVolume(Channel, v, true);
    return true;
}
// Fonts of another weight must be made afresh.
bool FontWeightChange(const SystemValueAccess& a, int32_t& v) {
    // The comparison uses the value before it is clamped to 1 to 10. Writing 12 while 10 is stored
    // still clears the cache, even though 10 is stored again.
    if (v != a.linked.FontWeight) TheLiveWorld().ClearFontCache();
    return true;
}

// --- Effects ---------------------------------------------------------------------------------

void StorePlayClockRemainder(const SystemValueAccess& a, int32_t v) {
    // Row 30 reads the play clock's milliseconds but stores a written value here, in the linked
    // state.
    a.linked.PlayTimeRemainderMs = v;
}
void ApplyFrameSkip(const SystemValueAccess&, int32_t v) {
    SetFrameSkipMode(v);
}
void CancelDownloadOnMinusOne(const SystemValueAccess&, int32_t v) {
    // The row only runs its effect, so every value but -1 is dropped.
    if (v == -1) TheLiveWorld().CancelDownload();
}
template <int32_t Slot, bool Keyboard>
void SetKeyConfigCode(const SystemValueAccess& a, int32_t v) {
    SetKeyConfig(v, Slot, Keyboard, &a.linked);
}
// The scene shows the live game's layers; a snapshot's setting waits until it is loaded.
void RebuildFog(const SystemValueAccess& a, int32_t) {
    if (a.Live()) TheLiveWorld().RebuildFogByNumber();
}
void RebuildPanorama(const SystemValueAccess& a, int32_t) {
    if (a.Live()) TheLiveWorld().RebuildPanoramaByNumber();
}
void ApplyConfinementRequest(const SystemValueAccess&, int32_t) {
    // The row stores the value first (Then), and the confinement is then asked for with -1, not
    // with that value.
    TheLiveWorld().ConfineMouse(-1);
    RequestWindowTitleUpdate();
}
void SetConfinement(const SystemValueAccess&, int32_t v) {
    TheLiveWorld().ConfineMouse(v);
    RequestWindowTitleUpdate();
}
void MoveMouseX(const SystemValueAccess&, int32_t v) {
    MoveMouseTo(false, v);
}
void MoveMouseY(const SystemValueAccess&, int32_t v) {
    MoveMouseTo(true, v);
}
void ShowOrHideCursor(const SystemValueAccess&, int32_t) {
    ApplyMouseCursorSetting();
}
// The playing BGM's or BGS's volume and pitch, whatever store writes them.
template <int Channel>
void SetMusicVolume(const SystemValueAccess&, int32_t v) {
    SetVolumePercent(Channel, v);
}
template <int Channel>
void SetMusicPitch(const SystemValueAccess&, int32_t v) {
    SetPitchPercent(Channel, v);
}
// The view belongs to the live game: a snapshot's store does not move it.
void MoveViewX(const SystemValueAccess& a, int32_t v) {
    if (a.Live()) WriteMapViewScrollX(v);
}
void MoveViewY(const SystemValueAccess& a, int32_t v) {
    if (a.Live()) WriteMapViewScrollY(v);
}
void SetRandomSeed(const SystemValueAccess&, int32_t v) {
    GameRandom(kGameRandomSet, v);
}
void SetMagnification(const SystemValueAccess&, int32_t v) {
    WriteWindowMagnification(v);
}
void SetScreenMode(const SystemValueAccess&, int32_t v) {
    WriteScreenMode(v);
}
// -1 hands the language back to the game's settings; any other value picks Japanese (0 or
// less) or English, kept in the state a save holds.
void SetLanguage(const SystemValueAccess& a, int32_t v) {
    // The language setting byte is handed to LanguageForSystemValue together with v. The override
    // goes to the linked state and the message language applies at once.
    const LanguageOverrideChoice choice =
        LanguageForSystemValue(v, GameSettings().Byte(kMessageLanguageSetting));
    a.linked.MessageLanguageSetting = choice.language_override;
    SetMessageLanguage(choice.message_language);
}

// --- Row builders ----------------------------------------------------------------------------

constexpr SystemValueRow State(int32_t x, FieldFn field, int32_t low = kNoLowerBound,
                               int32_t high = kNoUpperBound) {
    // A row over a field of the linked state that stores, clamped, whatever is written.
    SystemValueRow row;
    row.x = x;
    row.kind = Kind::kState;
    row.field = field;
    row.write = SystemWrite::kStore;
    row.low = low;
    row.high = high;
    return row;
}
constexpr SystemValueRow Live(int32_t x, FieldFn field, int32_t low = kNoLowerBound,
                              int32_t high = kNoUpperBound) {
    // The same as State except for the kind, which tells readers that the field belongs to the
    // live game.
    SystemValueRow row = State(x, field, low, high);
    row.kind = Kind::kLive;
    return row;
}
constexpr SystemValueRow ReadOnly(SystemValueRow row) {
    // The field is kept for reads while writes are dropped.
    row.write = SystemWrite::kIgnored;
    return row;
}
constexpr SystemValueRow Reads(int32_t x, Kind kind, ReadFn read) {
    // No field: the value comes from read, and writes stay ignored unless Does adds an effect.
    SystemValueRow row;
    row.x = x;
    row.kind = kind;
    row.read = read;
    return row;
}
constexpr SystemValueRow None(int32_t x, int32_t fixed = -1) {
    // The kind stays kNone. Most of these rows read -1; rows 113 and 114 read 0 and row 143 reads
    // 1.
    SystemValueRow row;
    row.x = x;
    row.fixed = fixed;
    return row;
}
constexpr SystemValueRow Adjusted(SystemValueRow row, AdjustFn adjust) {
    row.adjust = adjust;
    return row;
}
// Stores, then has an effect.
constexpr SystemValueRow Then(SystemValueRow row, EffectFn effect) {
    row.effect = effect;
    return row;
}
// Has an effect in place of storing.
constexpr SystemValueRow Does(SystemValueRow row, EffectFn effect) {
    // Over a row with a field, as rows 48, 70 and 95 use it, the field still serves reads while a
    // write runs only the effect.
    row.write = SystemWrite::kEffectOnly;
    row.effect = effect;
    return row;
}

using S = SystemState;
using C = SystemControl;
// Short name for the 16-bit width used by the table's cursor, box and shadow rows.
constexpr Width k16 = Width::kInt16;

// clang-format off
constexpr std::array<SystemValueRow, 147> kRows = {{
    State(0, StateField<&S::FaceGraphic>),
    Adjusted(State(1, StateField<&S::MessageWindowX>), MessageWindowXDefault),
    Adjusted(State(2, StateField<&S::MessageWindowY>), MessageWindowYDefault),
    Adjusted(State(3, StateField<&S::ChoiceWindowX>), ChoiceWindowXDefault),
    Adjusted(State(4, StateField<&S::ChoiceWindowY>), ChoiceWindowYDefault),
    State(5, StateField<&S::PauseCursorX, k16>),
    State(6, StateField<&S::PauseCursorY, k16>),
    State(7, StateField<&S::NextChoiceCursor>),
    State(8, StateField<&S::TextSize>),
    State(9, StateField<&S::MessageSpeed>),
    State(10, StateField<&S::MessageWait>),
    State(11, StateField<&S::PictureTextSpeed>),
    Reads(12, Kind::kLive, MessageShown),
    Reads(13, Kind::kLive, MainInterpreterRunning),
    State(14, StateField<&S::ChoiceWindowShown, Width::kInt8>),
    State(15, StateField<&S::KeyRepeatDelay>, 1),
    State(16, StateField<&S::KeyRepeatInterval>, 1),
    State(17, StateField<&S::ChoiceDecideSound>),
    State(18, StateField<&S::ChoiceSelectSound>),
    State(19, StateField<&S::ChoiceCancelSound>),
    Reads(20, Kind::kLive, ChoiceCursor),
    Live(21, LiveStateField<&S::TextShadow>),
    Live(22, LiveStateField<&S::ChoiceCursorMode>, 0, 3),
    Live(23, LiveStateField<&S::RubyFontSize>, 0),
    ReadOnly(State(24, StateField<&S::SaveLoadResult>)),
    State(25, StateField<&S::CurrentSaveNumber>),
    Adjusted(State(26, StateElement<&S::ChoiceWindowMargins, 0>), ChoiceMarginsKnown),
    Adjusted(State(27, StateElement<&S::ChoiceWindowMargins, 1>), ChoiceMarginsKnown),
    State(28, StateField<&S::FrameCounter>),
    State(29, StateField<&S::PlayTime>),
    Does(Reads(30, Kind::kComputed, PlayClockMilliseconds), StorePlayClockRemainder),
    ReadOnly(State(31, StateField<&S::FrameRate>)),
    ReadOnly(State(32, StateField<&S::DrawnFrameRate>)),
    Then(State(33, StateField<&S::FrameSkipMode>), ApplyFrameSkip),
    None(34),
    Reads(35, Kind::kComputed, PlayerMoving),
    State(36, StateField<&S::PlayerShadowNumber, k16>),
    State(37, StateField<&S::FollowerDistance, k16>),
    None(38),
    ReadOnly(State(39, StateField<&S::StringInputState>)),
    State(40, StateField<&S::StringInputBoxX, k16>),
    State(41, StateField<&S::StringInputBoxY, k16>),
    State(42, StateField<&S::StringInputFontType>, 0, 3),
    ReadOnly(Live(43, DownloadField<0>)),
    ReadOnly(Live(44, DownloadField<1>)),
    ReadOnly(Live(45, DownloadField<2>)),
    ReadOnly(Live(46, DownloadField<3>)),
    ReadOnly(Live(47, DownloadField<4>)),
    Does(Live(48, DownloadField<5>), CancelDownloadOnMinusOne),
    State(49, StateField<&S::SpriteYOffset>),
    State(50, StateField<&S::RouteStepWhileMoving>),
    ReadOnly(Live(51, ControlField<&C::LastHttpStatus>)),
    Does(Reads(52, Kind::kState, KeyConfigCode<0, true>), SetKeyConfigCode<0, true>),
    Does(Reads(53, Kind::kState, KeyConfigCode<1, true>), SetKeyConfigCode<1, true>),
    Does(Reads(54, Kind::kState, KeyConfigCode<2, true>), SetKeyConfigCode<2, true>),
    Does(Reads(55, Kind::kState, KeyConfigCode<0, false>), SetKeyConfigCode<0, false>),
    Does(Reads(56, Kind::kState, KeyConfigCode<1, false>), SetKeyConfigCode<1, false>),
    Does(Reads(57, Kind::kState, KeyConfigCode<2, false>), SetKeyConfigCode<2, false>),
    None(58),
    State(59, StateElement<&S::KeyWaitRepeatFlags, 0>),
    State(60, StateElement<&S::KeyWaitRepeatFlags, 1>),
    Then(State(61, StateElement<&S::FogValues, 0>), RebuildFog),
    State(62, StateElement<&S::FogValues, 1>),
    State(63, StateElement<&S::FogValues, 2>),
    State(64, StateElement<&S::FogValues, 3>),
    State(65, StateElement<&S::FogValues, 4>),
    Then(State(66, StateElement<&S::PanoramaValues, 0>), RebuildPanorama),
    State(67, StateElement<&S::PanoramaValues, 1>),
    State(68, StateElement<&S::PanoramaValues, 2>),
    Then(Live(69, ControlField<&C::MouseConfinementGame>), ApplyConfinementRequest),
    Does(Live(70, ControlField<&C::MouseConfinementPlayer>), SetConfinement),
    Does(Live(71, InputField<&InputState::MouseX>), MoveMouseX),
    Does(Live(72, InputField<&InputState::MouseY>), MoveMouseY),
    State(73, StateField<&S::MouseInWindows>),
    Then(State(74, StateField<&S::MouseCursorShown, Width::kFlag>), ShowOrHideCursor),
    Live(75, ControlField<&C::ClockMode>),
    Reads(76, Kind::kComputed, DaylightSaving),
    Reads(77, Kind::kComputed, ClockPart<0>),
    Reads(78, Kind::kComputed, ClockPart<1>),
    Reads(79, Kind::kComputed, ClockPart<2>),
    Reads(80, Kind::kComputed, ClockPart<3>),
    Reads(81, Kind::kComputed, ClockPart<4>),
    Reads(82, Kind::kComputed, ClockPart<5>),
    Live(83, ControlField<&C::ClockOffset>),
    Reads(84, Kind::kComputed, ScreenSizeCode),
    Reads(85, Kind::kComputed, SoftwareDrawing),
    None(86),
    State(87, FollowerShadow<0>),
    State(88, FollowerShadow<1>),
    State(89, FollowerShadow<2>),
    State(90, FollowerShadow<3>),
    State(91, FollowerShadow<4>),
    None(92),
    None(93),
    None(94),
    Does(Live(95, ControlField<&C::BgmValue>), SetMusicVolume<kSoundBgm>),
    Does(Reads(96, Kind::kLive, MusicPitch<kSoundBgm>), SetMusicPitch<kSoundBgm>),
    Does(Live(97, ControlField<&C::BgsValue>), SetMusicVolume<kSoundBgs>),
    Does(Reads(98, Kind::kLive, MusicPitch<kSoundBgs>), SetMusicPitch<kSoundBgs>),
    None(99),
    Adjusted(State(100, StateElement<&S::VolumeCorrections, 0>, 0), MusicCorrection<kSoundBgm>),
    Adjusted(State(101, StateElement<&S::VolumeCorrections, 1>, 0), MusicCorrection<kSoundBgs>),
    State(102, StateElement<&S::VolumeCorrections, 2>),
    None(103),
    Does(Reads(104, Kind::kComputed, ScrollX), MoveViewX),
    Does(Reads(105, Kind::kComputed, ScrollY), MoveViewY),
    None(106),
    None(107),
    ReadOnly(Live(108, ControlField<&C::CommandCounter>)),
    None(109),
    Does(Reads(110, Kind::kLive, RandomSeed), SetRandomSeed),
    Reads(111, Kind::kComputed, WindowActive),
    Reads(112, Kind::kLive, TestPlay),
    None(113, 0),
    None(114, 0),
    Reads(115, Kind::kLive, ProgramVersion),
    Reads(116, Kind::kComputed, GameWidth),
    Reads(117, Kind::kComputed, GameHeight),
    Reads(118, Kind::kComputed, ChipSizeSetting),
    Reads(119, Kind::kLive, WindowScale),
    Live(120, GlobalField<&RuntimeGlobals::ResetHistory>, 0, 2),
    State(121, StateField<&S::TileListMode>),
    State(122, StateField<&S::SmoothZoomedMap>, 0, 1),
    State(123, StateField<&S::CrispPictureScaling>, 0, 1),
    None(124),
    Adjusted(State(125, StateField<&S::FontWeight>, 1, 10), FontWeightChange),
    None(126),
    State(127, StateField<&S::MapTilesNotSaved>, 0, 1),
    None(128),
    State(129, StateElement<&S::DiagonalSpeedPercentages, 0>, 0, 10000),
    State(130, StateElement<&S::DiagonalSpeedPercentages, 1>, 0, 10000),
    State(131, StateElement<&S::ViewOffsets, 0>, -99999, 99999),
    State(132, StateElement<&S::ViewOffsets, 1>, -99999, 99999),
    None(133),
    State(134, StateField<&S::HatDirectionFlag, Width::kFlag>, 0, 1),
    State(135, StateField<&S::StickDirectionFlag, Width::kFlag>, 0, 1),
    None(136),
    Does(Reads(137, Kind::kComputed, Magnification), SetMagnification),
    Does(Reads(138, Kind::kComputed, ScreenMode), SetScreenMode),
    State(139, StateField<&S::ZoomedOutMapDisplay>, 0, 1),
    None(140),
    Does(Reads(141, Kind::kLive, Language), SetLanguage),
    None(142),
    None(143, 1),
    None(144),
    None(145),
    Live(146, LiveStateField<&S::PadButtonLayout>, 0, 1),
}};
// clang-format on

constexpr bool RowsInNumberOrder() {
    // Each row's x must equal its index in kRows.
    for (size_t i = 0; i < kRows.size(); ++i)
        if (kRows[i].x != int32_t(i)) return false;
    return true;
}
// A row added, dropped or moved out of order stops the build.
static_assert(RowsInNumberOrder(), "every system value has its row at its own number");

}  // namespace

int32_t SystemField::Read() const {
    switch (width) {
        case Width::kInt16:
            // A 16-bit field is sign-extended: 0xFFFF reads -1.
            return *static_cast<const int16_t*>(at);
        case Width::kInt8:
            // A kInt8 field is held as a byte and reread signed: a stored 200 reads -56.
            return static_cast<int8_t>(*static_cast<const uint8_t*>(at));
        case Width::kFlag:
            // A flag byte reads unsigned, 0 or 1 as Write leaves it.
            return *static_cast<const uint8_t*>(at);
        case Width::kInt32:
        default:
            return *static_cast<const int32_t*>(at);
    }
}

void SystemField::Write(int32_t value) const {
    switch (width) {
        // Only the low 16 bits are kept: 70000 is stored as 4464.
        case Width::kInt16:
            *static_cast<int16_t*>(at) = static_cast<int16_t>(value);
            break;
        // Only the low 8 bits are kept: 300 is stored as 44, and 200 reads back as -56.
        case Width::kInt8:
            *static_cast<uint8_t*>(at) = static_cast<uint8_t>(value);
            break;
        case Width::kFlag:
            *static_cast<uint8_t*>(at) = value != 0 ? 1 : 0;
            break;
        case Width::kInt32:
        default:
            *static_cast<int32_t*>(at) = value;
            break;
    }
}

bool SystemValueAccess::Live() const {
    // Decided by address alone, so a copy of the game state with the same contents still counts as
    // a snapshot.
    return &linked == &Game().state;
}

std::span<const SystemValueRow> SystemValueRows() {
    return kRows;
}

const SystemValueRow* FindSystemValueRow(int32_t x) {
    // Negative numbers and numbers from 147 up have no row.
    if (x < 0 || x >= int32_t(kRows.size())) return nullptr;
    return &kRows[size_t(x)];
}
