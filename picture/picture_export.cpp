// Picture files of model space: the extents are measured with the painter's own font so text is
// never cut off, then one painter draws into a QImage, a QSvgGenerator or a QPdfWriter.
#include "picture/picture_export.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "core/replace_file.h"
#include "picture/gui_application.h"
#include "picture/picture_sheet_paint.h"

namespace velsorn::gui {
namespace {

// Builds the picture as bytes in memory and hands them to ReplaceFile as the last step.
// ExportPicture picks the format from the file name, lets a sheet override page and pixel size,
// and sets up one DrawingPainter whose Measure gives the extents before anything is painted.
// LayoutPicture turns those extents into size, view and panel for PNG and SVG, while the PDF
// branch derives its own from the page. The three formats meet again in PaintPicture. Errors
// travel back as text, and an empty optional means success.
constexpr double kMmPerInch = 25.4;
constexpr int kSvgDpi = 96;  // the CSS pixel, so viewers show the SVG at its pixel size
constexpr int kMinLongSide = 16;
constexpr int kMaxLongSide = 32767;  // QImage and most viewers stop here

enum class Format { Png, Svg, Pdf };

// Only the last extension counts: "plan.PNG" is a PNG, "plan.png.bak" is unknown, and so is a file
// called just ".png", which std::filesystem treats as a name without extension.
std::optional<Format> FormatOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char may hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png") return Format::Png;
    if (ext == ".svg") return Format::Svg;
    if (ext == ".pdf") return Format::Pdf;
    return std::nullopt;
}

QColor BackgroundColor(PictureBackground b) {
    return b == PictureBackground::Black ? QColor(Qt::black) : QColor(Qt::white);
}

std::string CannotWrite(const std::string& path, const QString& why) {
    return "cannot write picture file \"" + path + "\": " + why.toStdString();
}

// Paints the background and the drawing onto an open painter; notes a picture cut short.
struct SheetPanel {
    // Null means no panel and no clipping. The sheet is borrowed from the caller of ExportPicture,
    // so it must stay alive until painting is done.
    const PictureSheet* sheet = nullptr;
    std::vector<LegendRow> legend;
    QRectF rect;
    // Device units per millimetre of the printed sheet, the scale for the panel's sizes; it must
    // be set before PaintPicture runs.
    double mm = 1;
};

void PaintPicture(QPainter& painter, const QRectF& area, const cad::Drawing& drawing, const DrawingPainter& drawer,
                  const ViewTransform& view, const SheetPanel& panel, const std::string& path,
                  std::vector<std::string>* notes) {
    // The fill has to come first and cover the whole area: the PNG's image is created without
    // initialised pixels.
    painter.fillRect(area, drawer.options().background);
    if (panel.sheet) {
        PaintSheetPanel(painter, panel.rect, *panel.sheet, panel.legend, panel.mm, drawer.options().background,
                        drawer.options().font_family);
        // The drawing stays on its side of the panel, whatever its labels do.
        painter.setClipRect(QRectF(area.left(), area.top(), panel.rect.left() - area.left(), area.height()));
    }
    // The painter stops at its entity limit; the partial picture is kept and the caller gets a
    // note, not an error. A null notes pointer drops that message.
    const WalkResult painted = drawer.Paint(painter, drawing, view);
    painter.setClipping(false);
    if (!painted.complete && notes) {
        notes->push_back("picture \"" + path + "\" shows only the first " + std::to_string(painted.visited) +
                         " entities: the drawing's blocks expand to more than that");
    }
}

}  // namespace

// The longer extent gets long_side_px and the other side follows from the proportions. For extents
// of 200 by 100 with the default 2000 px and 80 px margin, the height is (2000 - 160) * 100 / 200
// + 160 = 1080. With a panel, its width is taken off first in the wide case and added to the width
// in the tall case.
PictureLayout LayoutPicture(const Bounds2& extents, const PictureOptions& options, const PictureSheet* sheet,
                            std::size_t legend_rows) {
    const double L = options.long_side_px;
    // The caps keep room for the drawing in tiny pictures: margins take at most half of L and the
    // panel a third, so at least a sixth is left. With L = 16 the 80 px margin shrinks to 4.
    const double m = std::min(options.margin_px, L / 4);
    const double mm = L / options.page_long_mm;
    const double panel = sheet ? std::min(kSheetPanelWidthMm * mm, L / 3) : 0;
    double w = extents.Empty() ? 1 : extents.max_x - extents.min_x;
    double h = extents.Empty() ? 1 : extents.max_y - extents.min_y;
    // A single point has no proportions, so it is treated as a square. A flat line keeps its zero
    // side, which then gets just the two margins, and the larger side is the divisor, so nothing
    // divides by zero.
    if (w <= 0 && h <= 0) w = h = 1;
    int width = static_cast<int>(L), height = static_cast<int>(L);
    if (w >= h) {
        height = static_cast<int>(std::lround((L - panel - 2 * m) * h / w + 2 * m));
    } else {
        width = static_cast<int>(std::lround((L - 2 * m) * w / h + 2 * m + panel));
    }
    // A long legend or many conditions can need more height than the drawing does. The panel is
    // sized here with the same mm that PaintSheetPanel gets later, so both agree on its height.
    if (sheet)
        height = std::max(height, static_cast<int>(std::ceil(SheetPanelHeightMm(*sheet, legend_rows) * mm + 2 * m)));
    PictureLayout layout;
    layout.size = QSize(std::max(width, 1), std::max(height, 1));
    layout.mm = mm;
    // The view is fitted after the height is final, into the part left of the panel; fitting
    // earlier would use the wrong height when the panel has stretched the picture.
    layout.view = ViewTransform::Fit(extents, QRectF(0, 0, layout.size.width() - panel, layout.size.height()), m);
    if (sheet) layout.panel = QRectF(layout.size.width() - panel, m, panel - m, layout.size.height() - 2 * m);
    return layout;
}

std::optional<std::string> ExportPicture(const cad::Drawing& drawing, const std::string& path,
                                         const PictureOptions& given, std::vector<std::string>* notes,
                                         const PictureSheet* sheet) {
    std::optional<Format> format = FormatOf(path);
    if (!format) {
        return "unknown picture format for \"" + path + "\": use a .png, .svg or .pdf file name";
    }
    PictureOptions options = given;
    if (sheet) {
        // A sheet is printed on its paper: a PNG or SVG gets the paper's size at its resolution,
        // a PDF the paper's page.
        double long_mm = 0, short_mm = 0;
        if (PaperSize(sheet->paper, long_mm, short_mm)) {
            options.page_long_mm = long_mm;
            options.page_short_mm = short_mm;
            // A long side of 420 mm at 300 dpi gives 420 * 300 / 25.4 = 4961 px. Without a
            // positive dpi the caller's pixel size stays.
            if (sheet->dpi > 0) options.long_side_px = static_cast<int>(std::lround(long_mm * sheet->dpi / kMmPerInch));
        }
    }
    // Checked after the sheet's override, so a size derived from paper and dpi is held to the same
    // limits. It applies to a PDF too, although its page does not use the pixel size.
    if (options.long_side_px < kMinLongSide || options.long_side_px > kMaxLongSide) {
        return "picture size " + std::to_string(options.long_side_px) + " px is out of range (" +
               std::to_string(kMinLongSide) + " to " + std::to_string(kMaxLongSide) + ")";
    }
    // Must come before any font is measured or painted, since Qt's text code needs a
    // QGuiApplication.
    if (!EnsureGuiApplication()) {
        return "pictures need a QGuiApplication, but a non-GUI application is running";
    }
    // Drawn into memory and written aside, then renamed over the file: a killed export or a
    // full disk leaves the old picture as it was.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // An empty folder means a bare file name in the current directory. The ec overload keeps
    // is_directory from throwing; a failed query reads as a missing folder.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return CannotWrite(path, QStringLiteral("no such folder: ") + QString::fromStdString(folder.string()));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Call it only after the painter has ended or the image writer has returned; until then the
    // buffer may hold an incomplete file.
    const auto finish = [&]() -> std::optional<std::string> {
        const QByteArray& bytes = buffer.data();
        const std::string error =
            ReplaceFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!error.empty()) return CannotWrite(path, QString::fromStdString(error));
        return std::nullopt;
    };

    PaintOptions paint;
    paint.background = BackgroundColor(options.background);
    paint.max_entities = options.max_entities;
    SheetPanel panel;
    if (sheet) {
        panel.sheet = sheet;
        // Collected before the layout because the number of rows decides the panel's height, and
        // with the same background and entity limit as the painting.
        panel.legend = LegendRows(drawing, *sheet, paint.background, paint.max_entities);
        paint.label_layers = sheet->label_layers;
    }

    if (*format == Format::Pdf) {
        const double dpi = options.pdf_resolution_dpi > 0 ? options.pdf_resolution_dpi : 600;
        // At 600 dpi this is 23.6 units per millimetre, so the 0.25 mm pen becomes 5.9 units and a
        // 2 mm label 47.2.
        panel.mm = dpi / kMmPerInch;
        paint.line_width = options.line_width_mm * panel.mm;
        paint.min_text_height = options.min_label_mm * panel.mm;
        DrawingPainter drawer(paint);
        Bounds2 extents = DrawingExtents(drawing, drawer.Measure());
        // Empty extents count as landscape. The page size is given upright, short side across, and
        // the orientation turns it.
        bool landscape = extents.Empty() || extents.max_x - extents.min_x >= extents.max_y - extents.min_y;
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Velsorn"));
        writer.setTitle(QString::fromStdString(std::filesystem::path(path).filename().string()));
        writer.setResolution(static_cast<int>(dpi));
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(options.page_short_mm, options.page_long_mm), QPageSize::Millimeter),
                        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer)) return CannotWrite(path, QStringLiteral("PDF output failed"));
        QRectF area(0, 0, writer.width(), writer.height());
        const double margin = options.margin_mm * panel.mm;
        QRectF drawing_area = area;
        if (sheet) {
            const double width = kSheetPanelWidthMm * panel.mm;
            panel.rect = QRectF(area.right() - width - margin, margin, width, area.height() - 2 * margin);
            // The drawing area ends half a margin before the panel, and Fit is given the full
            // margin on top of that.
            drawing_area.setRight(panel.rect.left() - margin / 2);
        }
        ViewTransform view = ViewTransform::Fit(extents, drawing_area, margin);
        PaintPicture(painter, area, drawing, drawer, view, panel, path, notes);
        // Ending the painter is what completes the PDF in the buffer, so it must happen before
        // finish reads the bytes.
        if (!painter.end()) return CannotWrite(path, QStringLiteral("PDF output failed"));
        return finish();
    }

    paint.line_width = options.line_width_px;
    // Millimetres become pixels through the page's longer side: 2 mm on a 420 mm page at 2000 px
    // is 9.5 px.
    paint.min_text_height = options.min_label_mm * options.long_side_px / options.page_long_mm;
    DrawingPainter drawer(paint);
    PictureLayout layout =
        LayoutPicture(DrawingExtents(drawing, drawer.Measure()), options, sheet, panel.legend.size());
    panel.rect = layout.panel;
    panel.mm = layout.mm;
    QRectF area(QPointF(0, 0), QSizeF(layout.size));

    if (*format == Format::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(layout.size);
        // The view box has the same numbers as the size, so one SVG unit is one pixel and the
        // layout's coordinates can be used unchanged.
        svg.setViewBox(area);
        svg.setResolution(kSvgDpi);
        svg.setTitle(QString::fromStdString(std::filesystem::path(path).filename().string()));
        QPainter painter;
        if (!painter.begin(&svg)) return CannotWrite(path, QStringLiteral("SVG output failed"));
        PaintPicture(painter, area, drawing, drawer, layout.view, panel, path, notes);
        if (!painter.end()) return CannotWrite(path, QStringLiteral("SVG output failed"));
        return finish();
    }

    QImage image(layout.size, QImage::Format_RGB32);
    // QImage reports a failed allocation by being null, and painting on it would do nothing.
    if (image.isNull()) return CannotWrite(path, QStringLiteral("not enough memory for the image"));
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        PaintPicture(painter, area, drawing, drawer, layout.view, panel, path, notes);
    }
    // The format is named because a buffer has no extension to derive it from.
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return CannotWrite(path, writer.errorString());
    return finish();
}

}  // namespace velsorn::gui
