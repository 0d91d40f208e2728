// Percent codes, a font-free run estimate and the alignment arithmetic of single-line text.
#include "picture/text_layout.h"

#include <cctype>
#include <cmath>

#include "core/angles.h"

namespace velsorn::gui {
namespace {

// Proportions of the Japanese font the pictures use, relative to its capital height.
constexpr double kWideAdvance = 1.36;
constexpr double kNarrowAdvance = 0.75;
constexpr double kAscent = 1.2;
constexpr double kDescent = 0.17;

// Writes one to three bytes, enough for the codes passed here, which stay below 1000. 0xB0 becomes
// C2 B0.
void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string DecodeTextCodes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A code needs two percent signs and a character after them, so a trailing "%%", as in
        // "50%%", is copied unchanged.
        if (text[i] != '%' || i + 2 >= text.size() || text[i + 1] != '%') {
            out += text[i];
            continue;
        }
        char code = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
        switch (code) {
            case 'd': AppendUtf8(out, 0x00B0); break;
            case 'p': AppendUtf8(out, 0x00B1); break;
            case 'c': AppendUtf8(out, 0x00D8); break;
            case '%': out += '%'; break;
            case 'u':
            case 'o': break;
            default:
                // Exactly three digits are read as a decimal code: %%065 gives A. Zero is
                // swallowed without output, which keeps a null character out of the string.
                if (i + 4 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 2])) &&
                    std::isdigit(static_cast<unsigned char>(text[i + 3])) &&
                    std::isdigit(static_cast<unsigned char>(text[i + 4]))) {
                    unsigned value = static_cast<unsigned>(std::stoi(text.substr(i + 2, 3)));
                    if (value > 0) AppendUtf8(out, value);
                    i += 4;
                    continue;
                }
                // An unknown code keeps its percent signs, and the character after them is read
                // again as ordinary text.
                out += "%%";
                i += 1;
                continue;
        }
        // Together with the loop's own increment this passes the three characters of the code.
        i += 2;
    }
    return out;
}

TextRun ApproximateTextRun(const std::string& decoded) {
    TextRun run{0, kAscent, kDescent};
    for (std::size_t i = 0; i < decoded.size();) {
        unsigned char lead = static_cast<unsigned char>(decoded[i]);
        // The lead byte tells how many bytes follow. A stray continuation byte counts as one
        // narrow character.
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // Shifting the mask strips the length bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        unsigned code = extra == 0 ? lead : lead & (0x3Fu >> extra);
        for (int k = 1; k <= extra && i + k < decoded.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(decoded[i + k]) & 0x3F);
        }
        i += static_cast<std::size_t>(extra) + 1;
        // Half-width katakana (U+FF61..) are narrow despite their block.
        bool wide = code >= 0x1100 && !(code >= 0xFF61 && code <= 0xFFDC);
        // One Latin letter and one kanji add up to 0.75 + 1.36 = 2.11 text heights.
        run.advance += wide ? kWideAdvance : kNarrowAdvance;
    }
    return run;
}

Affine2 TextPlacement(const cad::TextGeom& t, const TextRun& run) {
    double height = t.height;
    // A width factor of zero or less counts as 1, which also keeps the division for aligned text
    // away from zero.
    double width_factor = t.width_factor > 0 ? t.width_factor : 1;
    double rotation = t.rotation_deg;
    Point2 anchor{static_cast<double>(t.insertion.x), static_cast<double>(t.insertion.y)};
    Point2 second{static_cast<double>(t.alignment.x), static_cast<double>(t.alignment.y)};
    double dx = 0, dy = 0;  // run offset from the anchor, in drawing units before rotation

    bool between_points = t.halign == 3 || t.halign == 5;
    double span = std::hypot(second.x - anchor.x, second.y - anchor.y);
    // Without a distance between the points or any advance there is nothing to stretch, and the
    // text falls through to the branch that places it at the second point.
    if (between_points && span > 0 && run.advance > 0) {
        // Aligned scales the whole text to the span; fit stretches only its width.
        rotation = std::atan2(second.y - anchor.y, second.x - anchor.x) * 180.0 / kPiDouble;
        // For a span of 10 and an advance of 4 at width factor 1, aligned text gets height 2.5.
        // Fit text of height 2 keeps it and gets width factor 1.25.
        if (t.halign == 3) {
            height = span / (run.advance * width_factor);
        } else {
            width_factor = span / (run.advance * height);
        }
    } else if (t.halign != 0 || t.valign != 0) {
        // Any alignment other than left on the baseline is held at the alignment point, not the
        // insertion point.
        anchor = second;
        double width = run.advance * height * width_factor;
        if (t.halign == 1 || t.halign == 4) dx = -width / 2;
        if (t.halign == 2) dx = -width;
        // Halign 4 centres vertically by itself, so it is tested before valign and overrides it.
        if (t.halign == 4) {
            dy = -height / 2;
        } else if (t.valign == 1) {
            dy = run.descent * height;
        } else if (t.valign == 2) {
            dy = -height / 2;
        } else if (t.valign == 3) {
            dy = -height;
        }
    }
    // Read from the right: scale the run, shift it, rotate, move to the anchor. The shift comes
    // before the rotation so that it runs along the text.
    return Compose(Compose(Translate2(anchor.x, anchor.y), Rotate2(rotation)),
                   Compose(Translate2(dx, dy), Scale2(height * width_factor, height)));
}

// Must mirror the offsets in TextPlacement, so that this point maps onto the anchor. With halign
// 2, advance 4, height 2 and width factor 1, dx is -8 there, and x = 4 here scales to 8 and
// cancels it.
Point2 TextAnchor(const cad::TextGeom& t, const TextRun& run) {
    if (t.halign == 3 || t.halign == 5 || (t.halign == 0 && t.valign == 0)) return {0, 0};
    const double x = t.halign == 1 || t.halign == 4 ? run.advance / 2 : t.halign == 2 ? run.advance : 0;
    const double y = t.halign == 4 || t.valign == 2 ? 0.5 : t.valign == 3 ? 1 : t.valign == 1 ? -run.descent : 0;
    return {x, y};
}

}  // namespace velsorn::gui
