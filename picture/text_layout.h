// Where a TEXT entity's glyph run goes: the CAD's percent codes turned into characters, and the
// alignment modes (left, centre, right, aligned, middle, fit; baseline, bottom, middle, top).
#pragma once

#include <functional>
#include <string>

#include "cad/drawing.h"
#include "picture/plan_geometry.h"

namespace velsorn::gui {

// A glyph run measured in units of the text height (the height of a capital) at width factor 1.
struct TextRun {
    double advance = 0;
    double ascent = 1;
    double descent = 0.2;
};
using TextMeasure = std::function<TextRun(const std::string& decoded_text)>;

// %%d degree, %%p plus-minus, %%c diameter, %%% percent, %%nnn a character code; the
// underline and overline switches %%u and %%o are dropped.
std::string DecodeTextCodes(const std::string& text);

// A font-free estimate: full-width characters about 1.36 heights, others 0.75.
TextRun ApproximateTextRun(const std::string& decoded_text);

// Maps run coordinates (x along the baseline from the run's start, y up, 1 = text height)
// into the text's object coordinate plane.
Affine2 TextPlacement(const cad::TextGeom& text, const TextRun& run);
// The point of the run, in run coordinates, that the text's alignment holds in place.
Point2 TextAnchor(const cad::TextGeom& text, const TextRun& run);

}  // namespace velsorn::gui
