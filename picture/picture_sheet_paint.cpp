// The panel beside a picture. Sizes are millimetres of the printed sheet, so a PNG and a PDF of
// the same drawing read alike when printed.
#include "picture/picture_sheet_paint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "core/angles.h"
#include "picture/drawing_painter.h"
#include "picture/drawing_walk.h"
#include "picture/text_layout.h"

namespace velsorn::gui {
namespace {

// Collects the legend from the drawing and paints the panel from top to bottom: a north block of
// fixed height, the legend rows, and a title block anchored to the bottom edge. LegendRows runs
// first, since its row count feeds SheetPanelHeightMm, by which a PNG or SVG reserves its height;
// PaintSheetPanel then draws those same rows. The constants below are shared between the height
// sum and the painting, so a change to one affects both. Lengths are multiplied by mm, the device
// units per millimetre, just before drawing.
constexpr double kNorthBlockMm = 40;
// The N sits 3.5 mm beyond the circle, so its middle is 14.5 mm from the centre, within the 20 mm
// that half the block offers.
constexpr double kNorthRadiusMm = 11;
constexpr double kRowMm = 6;
constexpr double kTextMm = 3.2;  // the font's em; its capitals stand about 2.3 mm
constexpr double kHeadingMm = 4;
constexpr double kLabelColumnMm = 24;
constexpr double kGapMm = 6;
constexpr std::size_t kTextsPerRow = 6;

// What one legend layer holds, keyed by colour number. Texts are stored apart from the lines and
// do not add to colours, so a colour used by texts alone gets no row.
struct LayerLines {
    std::vector<int> colours;  // in order of first appearance
    std::map<int, int> count;
    std::map<int, std::vector<std::string>> texts;
};

// Durations such as "2.5Hr" sort by their number, other texts after them as text.
bool TextBefore(const std::string& a, const std::string& b) {
    // strtod leaves the end pointer at the start when no number leads the text, which is how the
    // two kinds are told apart. "2Hr" comes before "10Hr", although plain text order would reverse
    // them; "2Hr" and "2.0Hr" tie as numbers and fall back to text order.
    char* ea = nullptr;
    char* eb = nullptr;
    const double va = std::strtod(a.c_str(), &ea), vb = std::strtod(b.c_str(), &eb);
    const bool na = ea != a.c_str(), nb = eb != b.c_str();
    if (na != nb) return na;
    if (na && va != vb) return va < vb;
    return a < b;
}

QFont SheetFont(const QString& family, double px, bool bold = false) {
    QFont font(family);
    // Qt wants a pixel size above zero, so very small scales are raised to 1. At 4.76 px per
    // millimetre the 3.2 mm text becomes 15 px.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    font.setBold(bold);
    return font;
}

// Text with its left end at x and its middle at y, cut with an ellipsis beyond width.
void TextAt(QPainter& p, double x, double y, double width, const std::string& text) {
    // Measures with the font currently set on the painter, so callers must set the font first.
    const QFontMetricsF m(p.font());
    const QString shown = m.elidedText(QString::fromStdString(text), Qt::ElideRight, width);
    // drawText takes the baseline, not the middle. With ascent 12 and descent 4 the baseline goes
    // 4 below y, and the text spans from y - 8 to y + 8.
    p.drawText(QPointF(x, y + (m.ascent() - m.descent()) / 2), shown);
}

// Leaves its own pen, brush and bold font on the painter; the caller sets what it needs
// afterwards.
void PaintNorth(QPainter& p, QPointF centre, double r, double north_deg, double mm, const QColor& ink,
                const QString& family) {
    const double a = north_deg * kPiDouble / 180;
    // The angle runs counter-clockwise from the right, and the sine is negated because device y
    // grows downwards: 90 degrees gives (0, -1), straight up. side is d turned by a quarter, for
    // the arrow's width.
    const QPointF d(std::cos(a), -std::sin(a)), side(-d.y(), d.x());
    p.setPen(QPen(ink, 0.3 * mm));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, r, r);
    QPainterPath arrow;
    // The tip touches the circle, the two tails lie 0.6 r behind the centre and 0.35 r to each
    // side, and the notch at 0.3 r gives the arrow its swept back.
    arrow.moveTo(centre + d * r);
    arrow.lineTo(centre - d * (0.6 * r) + side * (0.35 * r));
    arrow.lineTo(centre - d * (0.3 * r));
    arrow.lineTo(centre - d * (0.6 * r) - side * (0.35 * r));
    arrow.closeSubpath();
    p.setBrush(ink);
    p.drawPath(arrow);
    p.setFont(SheetFont(family, kHeadingMm * mm, true));
    const QFontMetricsF m(p.font());
    // Just the letter's position turns with north; the N itself stays upright.
    const QPointF at = centre + d * (r + 3.5 * mm);
    p.drawText(QPointF(at.x() - m.horizontalAdvance("N") / 2, at.y() + (m.ascent() - m.descent()) / 2), "N");
}

}  // namespace

std::vector<LegendRow> LegendRows(const cad::Drawing& drawing, const PictureSheet& sheet, const QColor& background,
                                  std::uint64_t max_entities) {
    std::map<std::string, LayerLines> found;
    // Creating the entries up front makes the map the filter: the walk skips entities whose layer
    // is not in it.
    for (const LegendLayer& l : sheet.legend) found[l.layer];
    WalkModelSpace(
        drawing,
        [&](const cad::Entity& e, const Affine3&, const EntityStyle& style) {
            const auto it = found.find(e.layer);
            // An insert has no line of its own, so counting it would add a colour that nothing is
            // drawn in.
            if (it == found.end() || e.kind == cad::EntityKind::Insert) return;
            LayerLines& lines = it->second;
            if (e.kind == cad::EntityKind::Text) {
                if (const auto* t = std::get_if<cad::TextGeom>(&e.geom)) {
                    auto& texts = lines.texts[style.aci];
                    // Decoded before comparing, so texts that differ only in their codes but read
                    // the same are listed once.
                    const std::string text = DecodeTextCodes(t->text);
                    if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
                }
                return;
            }
            // The count rises for each entity, while the colour is noted only at its first one.
            if (lines.count[style.aci]++ == 0) lines.colours.push_back(style.aci);
        },
        WalkLimits{max_entities, {}});
    std::vector<LegendRow> rows;
    for (const LegendLayer& l : sheet.legend) {
        LayerLines& lines = found[l.layer];
        // A layer with no lines found, even one that has texts, gives no row.
        if (lines.colours.empty()) continue;
        if (!l.texts_by_colour) {
            // One row for the whole layer, in its most frequent colour. max_element keeps the
            // first of equals, so a tie goes to the colour that appeared first.
            const int aci = *std::max_element(lines.colours.begin(), lines.colours.end(),
                                              [&](int a, int b) { return lines.count[a] < lines.count[b]; });
            rows.push_back({EntityColor(aci, background), l.label});
            continue;
        }
        for (int aci : lines.colours) {
            // A colour without texts gets an empty list here, and its row then shows the label
            // alone.
            std::vector<std::string>& texts = lines.texts[aci];
            std::sort(texts.begin(), texts.end(), TextBefore);
            std::string text = l.label;
            // Two spaces set the label off from its texts, single ones part the texts. Eight texts
            // yield the first six in sorted order, then the ellipsis.
            for (std::size_t i = 0; i < texts.size() && i < kTextsPerRow; ++i) text += (i ? " " : "  ") + texts[i];
            if (texts.size() > kTextsPerRow) text += " …";
            rows.push_back({EntityColor(aci, background), text});
        }
    }
    return rows;
}

double SheetPanelHeightMm(const PictureSheet& sheet, std::size_t legend_rows) {
    // For 3 legend rows and 5 conditions: 40 + 4 + 6 + 18 + 6 + 30 = 104 mm. Painting needs 64 mm
    // down to the last legend row, which leaves 10 mm above the title block.
    return kNorthBlockMm + kHeadingMm + kGapMm + kRowMm * static_cast<double>(legend_rows) + kGapMm +
           kRowMm * static_cast<double>(sheet.conditions.size());
}

void PaintSheetPanel(QPainter& p, const QRectF& panel, const PictureSheet& sheet, const std::vector<LegendRow>& legend,
                     double mm, const QColor& background, const QString& family) {
    // Pen, font, brush and render hints are put back at the end, because the drawing is painted
    // next with the same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Black or white, whichever stands out from the background.
    const QColor ink = background.lightness() > 127 ? QColor(Qt::black) : QColor(Qt::white);
    double y = panel.top();
    if (sheet.north_deg)
        PaintNorth(p, QPointF(panel.center().x(), y + kNorthBlockMm * mm / 2), kNorthRadiusMm * mm, *sheet.north_deg,
                   mm, ink, family);
    // Diagrams of different true norths: a smaller arrow for each, named after its conditions.
    const std::size_t arrows = sheet.norths.size();
    for (std::size_t i = 0; i < arrows; ++i) {
        const double cell = panel.width() / static_cast<double>(arrows);
        // 5 mm on each side of the cell is kept for the N. In an 80 mm panel two arrows keep the
        // full 11 mm radius and four shrink to 5 mm; with more the 3 mm floor below takes over.
        const double r = std::min(kNorthRadiusMm * mm, cell / 2 - 5 * mm);
        // Raised by 4 mm from the block's middle to make room for the name beneath the arrow.
        const QPointF centre(panel.left() + cell * (static_cast<double>(i) + 0.5), y + kNorthBlockMm * mm / 2 - 4 * mm);
        PaintNorth(p, centre, std::max(r, 3 * mm), sheet.norths[i].second, mm, ink, family);
        p.setPen(ink);
        p.setFont(SheetFont(family, kTextMm * mm));
        const QFontMetricsF m(p.font());
        const QString name = QString::fromStdString(sheet.norths[i].first);
        p.drawText(QPointF(centre.x() - m.horizontalAdvance(name) / 2, y + kNorthBlockMm * mm - 4 * mm), name);
    }
    // The block's height is used up even when no arrow was drawn, as SheetPanelHeightMm counts it
    // in any case.
    y += kNorthBlockMm * mm;

    if (!legend.empty()) {
        p.setPen(ink);
        p.setFont(SheetFont(family, kHeadingMm * mm, true));
        TextAt(p, panel.left(), y + kHeadingMm * mm / 2, panel.width(), "凡例");
        y += (kHeadingMm + 2) * mm;
        p.setFont(SheetFont(family, kTextMm * mm));
        for (const LegendRow& row : legend) {
            const double mid = y + kRowMm * mm / 2;
            // The flat cap ends the sample exactly at 12 mm; a square or round one would reach
            // into the gap before the text.
            p.setPen(QPen(row.colour, 0.6 * mm, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(QPointF(panel.left(), mid), QPointF(panel.left() + 12 * mm, mid));
            p.setPen(ink);
            TextAt(p, panel.left() + 15 * mm, mid, panel.width() - 15 * mm, row.text);
            y += kRowMm * mm;
        }
    }

    // The title block stands at the foot of the panel, as on a drawing sheet.
    const double rows = static_cast<double>(sheet.conditions.size());
    // Measured up from the panel's bottom edge, independent of where the legend ended.
    const QRectF block(panel.left(), panel.bottom() - rows * kRowMm * mm, panel.width(), rows * kRowMm * mm);
    if (rows > 0) {
        p.setPen(QPen(ink, 0.35 * mm));
        // PaintNorth leaves a solid brush behind, which would fill the title block with ink.
        p.setBrush(Qt::NoBrush);
        p.drawRect(block);
        p.drawLine(QPointF(block.left() + kLabelColumnMm * mm, block.top()),
                   QPointF(block.left() + kLabelColumnMm * mm, block.bottom()));
        p.setFont(SheetFont(family, kTextMm * mm));
        for (std::size_t i = 0; i < sheet.conditions.size(); ++i) {
            const double top = block.top() + static_cast<double>(i) * kRowMm * mm;
            // The first row's upper line is already part of the frame.
            if (i > 0) p.drawLine(QPointF(block.left(), top), QPointF(block.right(), top));
            const double mid = top + kRowMm * mm / 2;
            TextAt(p, block.left() + 1.5 * mm, mid, (kLabelColumnMm - 3) * mm, sheet.conditions[i].first);
            TextAt(p, block.left() + (kLabelColumnMm + 1.5) * mm, mid, block.width() - (kLabelColumnMm + 3) * mm,
                   sheet.conditions[i].second);
        }
    }
    p.restore();
}

}  // namespace velsorn::gui
