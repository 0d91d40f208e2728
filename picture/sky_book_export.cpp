// The sky-map book: pages drawn with the same painter as every picture, each piece of a point
// placed by rows on its sheet at the drawing scale.
#include "picture/sky_book_export.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/replace_file.h"
#include "picture/drawing_painter.h"
#include "picture/gui_application.h"
#include "picture/picture_sheet_paint.h"
#include "picture/plan_figures.h"

namespace velsorn::gui {
namespace {

// Builds a PDF in memory and hands the finished bytes to ReplaceFile in one step. ExportSkyBook
// flattens the windows of the pages into one list, and FindPieces assigns top-level entities to
// those windows and measures their boxes. Summary pages come first. After that, each page takes
// its slice of the boxes, has LayoutSkyPage choose a sheet and a reduction factor, and paints its
// own entities through one view per piece. Layout works in millimetres, and the painter's device
// units come in through the mm factor.
constexpr double kMarginMm = 10;
constexpr double kHeadingMm = 14;  // the band above the pieces that names the point
constexpr double kGapMm = 8;
constexpr double kLineMm = 0.18;
constexpr int kDpi = 600;
constexpr double kMmPerInch = 25.4;
constexpr double kRowMm = 6;
constexpr double kTableTextMm = 3.2;

struct Sheet {
    const char* name;
    double width, height;
    bool landscape;
};
// The order is the order of preference, since LayoutSkyPage takes the first sheet that fits. It
// also picks the two A3 entries by index 2 and 3, so reordering or inserting entries means
// changing it too.
constexpr Sheet kSheets[] = {{"A4", 210, 297, false},
                             {"A4", 297, 210, true},
                             {"A3", 297, 420, false},
                             {"A3", 420, 297, true}};

// Rows of pieces, left to right, a new row when the next does not fit across.
bool Pack(const std::vector<QSizeF>& sizes, double width, double height, std::vector<QPointF>& origins) {
    // Callers reuse one vector over several attempts, so leftovers must go. After a false return
    // the contents are not a usable layout.
    origins.clear();
    double x = 0, y = 0, row = 0;
    for (const QSizeF& s : sizes) {
        if (s.width() > width) return false;
        // The x > 0 test keeps the first piece of a row from wrapping and leaving an empty row. In
        // a width of 190, a piece of 100 puts the next at x = 108: one 80 wide ends at 188 and
        // stays, one 90 wide would end at 198 and starts a new row.
        if (x > 0 && x + s.width() > width) {
            y += row + kGapMm;
            x = row = 0;
        }
        origins.emplace_back(x, y);
        x += s.width() + kGapMm;
        row = std::max(row, s.height());
    }
    // The height is tested once at the end, against the tallest piece of the last row. No pieces
    // at all count as fitting.
    return y + row <= height;
}

// An empty box still yields an entry, of zero size, so that sizes and origins keep the same
// indices as the pieces. At scale 100 and factor 1, a box 20000 units wide becomes 200 mm.
std::vector<QSizeF> SizesMm(const std::vector<Bounds2>& pieces, double scale, double factor) {
    std::vector<QSizeF> sizes;
    for (const Bounds2& b : pieces)
        sizes.emplace_back(b.Empty() ? 0 : (b.max_x - b.min_x) / scale * factor,
                           b.Empty() ? 0 : (b.max_y - b.min_y) / scale * factor);
    return sizes;
}

// The factor shrinks the pieces but not the margins, the heading band or the gaps between pieces.
// A4 upright leaves 190 by 263 mm.
bool Fits(const std::vector<Bounds2>& pieces, double scale, double factor, const Sheet& sheet,
          std::vector<QPointF>& origins) {
    return Pack(SizesMm(pieces, scale, factor), sheet.width - 2 * kMarginMm, sheet.height - 2 * kMarginMm - kHeadingMm,
                origins);
}

SkyPageLayout LayoutOn(const Sheet& sheet, double factor, std::vector<QPointF> origins) {
    SkyPageLayout l;
    l.sheet = sheet.name;
    l.landscape = sheet.landscape;
    l.width_mm = sheet.width;
    l.height_mm = sheet.height;
    l.factor = factor;
    l.origins = std::move(origins);
    return l;
}

QFont Font(double px, bool bold = false) {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    // Sizes are in device pixels, so text follows the millimetre factor. Qt rejects a pixel size
    // of zero or less, hence the lower bound of 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    font.setBold(bold);
    return font;
}

void StartPage(QPdfWriter& writer, double width_mm, double height_mm) {
    // QPageSize is given upright, short side first, and the orientation turns it. The margins are
    // zero so that painter coordinates start at the paper corner; kMarginMm is applied by the
    // drawing code instead.
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(std::min(width_mm, height_mm), std::max(width_mm, height_mm)),
                                               QPageSize::Millimeter),
                                     width_mm > height_mm ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
}

// One band of text lines from the top of a page; returns the y below them.
double Lines(QPainter& p, double mm, double y, const std::vector<std::string>& lines, double text_mm, bool bold) {
    p.setFont(Font(text_mm * mm, bold));
    const QFontMetricsF m(p.font());
    for (const std::string& line : lines) {
        // drawText takes the baseline, so the ascent is added before drawing and the descent plus
        // some leading after it.
        y += m.ascent();
        p.drawText(QPointF(kMarginMm * mm, y), QString::fromStdString(line));
        y += m.descent() + 0.4 * text_mm * mm;
    }
    return y;
}

// The list of every point: a grid with a header row; rows that do not fit go on further pages.
void SummaryPages(QPdfWriter& writer, QPainter& p, const SkyMapBook& book, double mm) {
    const double width = 297, height = 210;  // A4 across holds the comparison columns
    const std::size_t columns = book.summary_header.size();
    const double usable = width - 2 * kMarginMm;
    std::size_t row = 0;
    bool first = true;
    // The body runs at least once, so a book without rows still gets its title, conditions and
    // table header.
    do {
        if (!first) {
            // The first page already exists once the painter has begun on the writer, so a new one
            // is needed just for the continuation pages.
            writer.newPage();
        }
        p.fillRect(QRectF(0, 0, width * mm, height * mm), Qt::white);
        p.setPen(Qt::black);
        double y = kMarginMm * mm;
        y = Lines(p, mm, y, {"天空率一覧  " + book.sheet.title}, 5, true);
        if (first) {
            std::vector<std::string> lines;
            std::string joined;
            for (const auto& [label, value] : book.sheet.conditions) {
                const std::string item = label + " " + value;
                // The limit counts UTF-8 bytes, not characters. Japanese text at three bytes a
                // character therefore wraps after about 36 characters.
                if (joined.size() + item.size() > 110) lines.push_back(joined), joined.clear();
                joined += (joined.empty() ? "" : "    ") + item;
            }
            if (!joined.empty()) lines.push_back(joined);
            y = Lines(p, mm, y + 2 * mm, lines, kTableTextMm, false);
            if (!book.summary_verdicts.empty()) y = Lines(p, mm, y + 2 * mm, book.summary_verdicts, 4, true);
        }
        y += 3 * mm;
        const double bottom = (height - kMarginMm) * mm;
        // One row of the space goes to the table header. With 100 mm left, floor(100 / 6) = 16
        // gives 15 data rows. The minimum of 2 leaves at least one data row per page, without
        // which the loop would never end.
        const std::size_t fit = static_cast<std::size_t>(std::max(2.0, std::floor((bottom - y) / (kRowMm * mm)))) - 1;
        const std::size_t end = std::min(book.summary_rows.size(), row + fit);
        // Column widths follow the longest text of each column, spread over the usable width.
        std::vector<double> want(columns, 1);
        // Lengths are counted in UTF-16 units, not drawn widths, with 2 added as padding. Cells
        // beyond the header's column count are ignored.
        const auto measure = [&](const std::vector<std::string>& cells) {
            for (std::size_t c = 0; c < columns && c < cells.size(); ++c)
                want[c] = std::max(want[c], static_cast<double>(QString::fromStdString(cells[c]).size()) + 2);
        };
        measure(book.summary_header);
        // All rows are measured, not just those of this page, so the columns line up from page to
        // page.
        for (const auto& r : book.summary_rows) measure(r);
        double total = 0;
        for (double w : want) total += w;
        p.setFont(Font(kTableTextMm * mm));
        const QFontMetricsF m(p.font());
        p.setPen(QPen(Qt::black, 0.25 * mm));
        const auto draw_row = [&](const std::vector<std::string>& cells, double top, bool header) {
            p.setFont(Font(kTableTextMm * mm, header));
            double x = kMarginMm * mm;
            for (std::size_t c = 0; c < columns; ++c) {
                // Columns share the usable 277 mm in proportion: wants of 10, 20 and 10 give
                // 69.25, 138.5 and 69.25 mm.
                const double w = usable * mm * want[c] / total;
                const QRectF cell(x, top, w, kRowMm * mm);
                p.drawRect(cell);
                // A row shorter than the header still gets its boxes, left blank.
                const QString text = c < cells.size() ? QString::fromStdString(cells[c]) : QString();
                p.drawText(cell.adjusted(1 * mm, 0, -1 * mm, 0),
                           Qt::AlignVCenter | (header ? Qt::AlignHCenter : Qt::AlignLeft),
                           QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, w - 2 * mm));
                x += w;
            }
        };
        draw_row(book.summary_header, y, true);
        y += kRowMm * mm;
        // The row counter lives outside the page loop, so the next page continues where this one
        // stopped.
        for (; row < end; ++row, y += kRowMm * mm) draw_row(book.summary_rows[row], y, false);
        (void)m;
        first = false;
    } while (row < book.summary_rows.size());
}

}  // namespace

SkyPageLayout LayoutSkyPage(const std::vector<Bounds2>& pieces, double scale) {
    std::vector<QPointF> origins;
    for (const Sheet& sheet : kSheets)
        if (Fits(pieces, scale, 1, sheet, origins)) return LayoutOn(sheet, 1, origins);
    SkyPageLayout best;
    // Nothing fits at full scale, so the largest reduction factor that fits is sought by bisection
    // on both A3 orientations.
    for (const Sheet& sheet : {kSheets[2], kSheets[3]}) {
        double lo = 0, hi = 1;
        // lo moves only to a factor that has just been seen to fit. Thirty halvings narrow the
        // interval to about one part in a billion.
        for (int i = 0; i < 30; ++i) {
            const double mid = (lo + hi) / 2;
            (Fits(pieces, scale, mid, sheet, origins) ? lo : hi) = mid;
        }
        // A fresh layout has factor 1, which lo cannot exceed, so the empty sheet name is what
        // admits the first candidate. On a tie the upright A3 stays.
        if (lo > best.factor || best.sheet.empty()) {
            // The last trial of the bisection may have failed or used another factor, so the
            // origins are packed again at lo.
            Fits(pieces, scale, lo, sheet, origins);
            best = LayoutOn(sheet, lo, origins);
        }
    }
    return best;
}

namespace {

// The window each top-level entity belongs to (-1: none), by the centre of its box, and each
// window's box of what it holds.
struct PieceContents {
    std::vector<Bounds2> bounds;
    std::vector<int> owner;
};

// Both vectors run parallel to their sources: bounds to the windows, owner to model_space.
// Entities without a box, or centred outside all windows, keep -1 and appear on no page.
PieceContents FindPieces(const cad::Drawing& drawing, const std::vector<WorldWindow>& windows) {
    PieceContents found;
    found.bounds.resize(windows.size());
    found.owner.assign(drawing.model_space.size(), -1);
    DrawingPainter measurer;
    const TextMeasure measure = measurer.Measure();
    // These pointers delimit the storage of model_space, so the address of a visited entity tells
    // whether it is top level and, by subtraction, its index.
    const cad::Entity* first = drawing.model_space.data();
    const cad::Entity* end = first + drawing.model_space.size();
    WalkModelSpace(drawing, [&](const cad::Entity& e, const Affine3& to_world, const EntityStyle&) {
        // Block contents are not drawn by the sky maps, which leave their entities exploded.
        if (&e < first || &e >= end) return;
        const Bounds2 b = FigureBounds(FigureOf(e, to_world, measure));
        if (b.Empty()) return;
        const double cx = (b.min_x + b.max_x) / 2, cy = (b.min_y + b.max_y) / 2;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const WorldWindow& w = windows[i];
            // Edges count as inside, and the first matching window wins, so an entity is never
            // drawn for two pieces. Its whole box is added, so the bounds may reach beyond the
            // window.
            if (cx >= w.min_x && cx <= w.max_x && cy >= w.min_y && cy <= w.max_y) {
                found.bounds[i].Add(b);
                found.owner[static_cast<std::size_t>(&e - first)] = static_cast<int>(i);
                break;
            }
        }
    });
    return found;
}

}  // namespace

std::vector<Bounds2> SkyPieceBounds(const cad::Drawing& drawing, const std::vector<WorldWindow>& windows) {
    return FindPieces(drawing, windows).bounds;
}

// Checks that need no painting come first. The target path is not written until the whole PDF is
// finished, so an earlier failure leaves an existing file as it was.
std::optional<std::string> ExportSkyBook(const cad::Drawing& drawing, const SkyMapBook& book, const std::string& path) {
    const auto cannot = [&](const std::string& why) {
        return "cannot write the sky-map book \"" + path + "\": " + why;
    };
    if (!EnsureGuiApplication()) return cannot("pictures need a QGuiApplication, but a non-GUI application is running");
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and skips this test. The error_code overload reports a
    // failed lookup as false instead of throwing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return cannot("no such folder: " + folder.string());
    // Written as a negation so that NaN is refused too; the scale is a divisor further on.
    if (!(book.scale > 0)) return cannot("the drawing scale must be above 0");

    std::vector<WorldWindow> windows;
    // The windows are joined in page order, and the page loop relies on that order to find its own
    // slice again.
    for (const SkyMapPage& page : book.pages) windows.insert(windows.end(), page.pieces.begin(), page.pieces.end());
    const PieceContents contents = FindPieces(drawing, windows);
    const std::vector<Bounds2>& all = contents.bounds;
    // Each page paints only what its pieces hold: the whole drawing on every page would make
    // the book slow and large.
    cad::Drawing page_drawing = drawing;
    page_drawing.model_space.clear();

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Velsorn"));
    writer.setTitle(QString::fromStdString(book.sheet.title));
    writer.setResolution(kDpi);
    // Set before the painter begins, so that it applies to the first page. The size must match the
    // one SummaryPages draws for.
    StartPage(writer, 297, 210);
    // Device units per millimetre, about 23.6 at 600 dpi.
    const double mm = kDpi / kMmPerInch;
    QPainter p;
    if (!p.begin(&writer)) return cannot("PDF output failed");
    SummaryPages(writer, p, book, mm);

    PaintOptions paint;
    paint.line_width = kLineMm * mm;
    DrawingPainter drawer(paint);
    // Index in the flattened window list of the current page's first piece.
    std::size_t next = 0;
    for (const SkyMapPage& page : book.pages) {
        std::vector<Bounds2> pieces(all.begin() + static_cast<std::ptrdiff_t>(next),
                                    all.begin() + static_cast<std::ptrdiff_t>(next + page.pieces.size()));
        page_drawing.model_space.clear();
        for (std::size_t k = 0; k < drawing.model_space.size(); ++k) {
            const int owner = contents.owner[k];
            // With two pieces on the first page and three on the second, the second page takes
            // owners 2, 3 and 4. Unowned entities have -1 and never match. The drawing's order is
            // kept, and with it what is painted over what.
            if (owner >= static_cast<int>(next) && owner < static_cast<int>(next + page.pieces.size()))
                page_drawing.model_space.push_back(drawing.model_space[k]);
        }
        next += page.pieces.size();
        const SkyPageLayout layout = LayoutSkyPage(pieces, book.scale);
        // A page layout takes effect on the page that newPage opens, so it has to be set first.
        StartPage(writer, layout.width_mm, layout.height_mm);
        writer.newPage();
        p.fillRect(QRectF(0, 0, layout.width_mm * mm, layout.height_mm * mm), Qt::white);
        p.setPen(Qt::black);
        char scale_text[96];
        const int denominator = static_cast<int>(std::lround(book.scale));
        // The percentage is rounded down so that the heading does not overstate the size: a factor
        // of 0.876 is shown as 87%.
        if (layout.factor < 1)
            std::snprintf(scale_text, sizeof scale_text, "%s%s  1/%d を %.0f%% に縮小", layout.sheet.c_str(),
                          layout.landscape ? "横" : "縦", denominator, std::floor(layout.factor * 100));
        else
            std::snprintf(scale_text, sizeof scale_text, "%s%s  1/%d", layout.sheet.c_str(),
                          layout.landscape ? "横" : "縦", denominator);
        Lines(p, mm, kMarginMm * mm, {page.heading + "    " + scale_text}, 4.5, true);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const Bounds2& b = pieces[i];
            // Skipped without compacting, since origins are looked up by the same index.
            if (b.Empty()) continue;
            ViewTransform view;
            // Device units per drawing unit: at scale 100 without reduction, about 0.236.
            view.scale = layout.factor * mm / book.scale;
            view.world_center = {(b.min_x + b.max_x) / 2, (b.min_y + b.max_y) / 2};
            const QPointF origin = (layout.origins[i] + QPointF(kMarginMm, kMarginMm + kHeadingMm)) * mm;
            const QSizeF size((b.max_x - b.min_x) * view.scale, (b.max_y - b.min_y) * view.scale);
            // The centre of the box is pinned to the centre of its rectangle on the sheet, which
            // puts the box's corner at the packed origin.
            view.device_center = origin + QPointF(size.width() / 2, size.height() / 2);
            p.save();
            // Paint is given the entities of the whole page, so the clip keeps neighbouring pieces
            // out. The extra 1 mm spares line widths on the box edge and stays well inside the 8
            // mm gap.
            p.setClipRect(QRectF(origin, size).adjusted(-1 * mm, -1 * mm, 1 * mm, 1 * mm));
            drawer.Paint(p, page_drawing, view);
            p.restore();
        }
    }
    // Ending the painter completes the PDF, so the buffer must not be read before this.
    if (!p.end()) return cannot("PDF output failed");
    const QByteArray& bytes = buffer.data();
    const std::string error =
        ReplaceFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!error.empty()) return cannot(error);
    return std::nullopt;
}

}  // namespace velsorn::gui
