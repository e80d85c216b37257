#pragma once

// A still text drawn from a few images.
//
// Drawing a text walks it character by character: every frame lays it out again, looks up
// each character's font and composed string and draws them one by one. A text that stands
// still (its strings, fonts, colours and place unchanged) gives the same pixels every frame,
// so once it stands shown whole its strings are copied into images, drawn from then on in a
// few calls. Strings that share no drawn pixel go into one image: a clear pixel leaves the
// target as it was in every blend, so every pixel meets at most one string's. Where strings
// overlap (a shadow under its string, letters pushed together) the later string goes into a
// later image, drawn after the earlier one, so every pixel meets its strings in the walk's
// order and blends as the walk blends it.
//
// The images are used only while nothing that changes the text's pixels changed: its text, the
// text settings of the game (sizes, spacings, shadow, thickness, scale...), the colour table,
// the fonts it was drawn with (a changed face or a cleared font cache makes new ones), the
// renderer and the font system; and only while the text is shown whole with no wait in it.
// Texts that draw icons, inline images (which may animate) or ruby, that wait or close
// themselves, that are turned or scaled, are always walked.
//
// The text drawn is only read: every walk goes over a copy kept here (the state a walk changes,
// the reveal's codes included, is the owner's to keep, see WalkTextReveal).

#include <memory>

#include "presentation/text/text_renderer.h"

class ComposedText {
  public:
    ComposedText();
    ~ComposedText();
    ComposedText(ComposedText&&) noexcept;
    ComposedText& operator=(ComposedText&&) noexcept;

    // Draws the text as DrawText(text, true, angle, scale_x, scale_y) does with its top-left
    // corner at (origin_x, origin_y), window pixels.
    void Draw(const TextRenderer& text, float origin_x, float origin_y, double angle = 0.0,
              double scale_x = 1.0, double scale_y = 1.0);
    // The last Draw drew the kept images.
    bool DrewKept() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
