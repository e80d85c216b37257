#pragma once

// Where the parts of the debug window lie, in its client pixels. The sizes are those of a small
// dialog laid out in dialog units of an 8-point system font (1.5 pixels across and 1.625 down per
// unit): 132 x 295 units in all, the text area 132 x 270 at the top, the F3 line 94 x 17 at
// (0, 273) and the button 37 x 18 at (94, 274).

namespace debug_window_layout {

inline constexpr int kWidth = 198;
inline constexpr int kHeight = 479;

inline constexpr int kTextAreaHeight = 438;
inline constexpr int kBorder = 2;
inline constexpr int kScrollBar = 16;
inline constexpr int kLineHeight = 13;
inline constexpr int kTextPadding = 2;
// The part of the text area that shows text.
inline constexpr int kTextLeft = kBorder;
inline constexpr int kTextTop = kBorder;
inline constexpr int kTextWidth = kWidth - 2 * kBorder - kScrollBar;
inline constexpr int kTextHeight = kTextAreaHeight - 2 * kBorder - kScrollBar;
inline constexpr int kVisibleLines = kTextHeight / kLineHeight;
// The vertical scroll bar at the right of the text, the horizontal one below it.
inline constexpr int kVBarX = kBorder + kTextWidth;
inline constexpr int kHBarY = kBorder + kTextHeight;
// Lines one wheel notch scrolls; pixels one arrow of the horizontal bar scrolls.
inline constexpr int kWheelLines = 3;
inline constexpr int kHorizontalStep = 24;

inline constexpr int kLabelX = 0;
inline constexpr int kLabelY = 443;
inline constexpr int kLabelHeight = 27;

inline constexpr int kButtonX = 141;
inline constexpr int kButtonY = 445;
inline constexpr int kButtonWidth = 55;
inline constexpr int kButtonHeight = 29;

}  // namespace debug_window_layout
