// Strokes plan figures with QPainter: arcs become cubic Béziers, dashes follow the linetype in
// drawing units, and text is drawn with a reference-size font scaled by the view.
#include "picture/drawing_painter.h"

#include <optional>

#include <QFontMetricsF>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/angles.h"
#include "picture/aci_colors.h"
#include "picture/drawing_walk.h"
#include "picture/plan_figures.h"

namespace velsorn::gui {
namespace {

// Text is shaped at this pixel size and scaled, so it looks the same at any zoom.
constexpr int kReferencePixelSize = 100;
// Dashes shorter than a pen width blur into a continuous line, so no dash or gap is shorter,
// and a whole pattern is never shorter than this many pen widths.
constexpr double kMinDashPattern = 6;
constexpr double kArcTolerance = 0.05;
// Text smaller than this many device units would only be a smudge.
constexpr double kMinTextHeight = 0.5;

QTransform ToQt(const Affine2& m) { return QTransform(m.a, m.b, m.c, m.d, m.e, m.f); }

QPointF ToQt(Point2 p) { return {p.x, p.y}; }

// Cubic pieces of a circular arc, enough to keep within kArcTolerance device units of it.
// A quarter circle is off by 2.7e-4 of the radius, and the error grows with the sixth power of
// the angle, which matters for large arcs seen close up.
int ArcPieces(const PlanArc& arc, double device_per_unit) {
    const Affine2& m = arc.unit_to_plan;
    double radius = std::sqrt(std::max(m.a * m.a + m.b * m.b, m.c * m.c + m.d * m.d)) * device_per_unit;
    double quarter = kPiDouble / 2;
    double step = radius > 0 ? quarter * std::pow(kArcTolerance / (2.7e-4 * radius), 1.0 / 6) : quarter;
    step = std::clamp(step, kPiDouble / 2048, quarter);
    return std::max(1, static_cast<int>(std::ceil(std::fabs(arc.sweep_rad) / step - 1e-9)));
}

void AppendArc(QPainterPath& path, const PlanArc& arc, double device_per_unit) {
    int parts = ArcPieces(arc, device_per_unit);
    double step = arc.sweep_rad / parts;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    const Affine2& m = arc.unit_to_plan;
    for (int i = 0; i < parts; ++i) {
        double t0 = arc.start_rad + step * i, t1 = t0 + step;
        Point2 p0{std::cos(t0), std::sin(t0)}, p3{std::cos(t1), std::sin(t1)};
        Point2 c1{p0.x - k * p0.y, p0.y + k * p0.x};
        Point2 c2{p3.x + k * p3.y, p3.y - k * p3.x};
        path.cubicTo(ToQt(m.Apply(c1)), ToQt(m.Apply(c2)), ToQt(m.Apply(p3)));
    }
}

QPainterPath ToPainterPath(const PlanPath& plan, double device_per_unit) {
    QPainterPath path;
    path.moveTo(ToQt(plan.start));
    for (const auto& piece : plan.pieces) {
        if (piece.arc) {
            AppendArc(path, *piece.arc, device_per_unit);
        } else {
            path.lineTo(ToQt(piece.end));
        }
    }
    if (plan.closed) path.closeSubpath();
    return path;
}

}  // namespace

// Qt wants dash, gap, dash, gap ... in pen widths; the linetype gives +dash, -gap and 0 dot in
// drawing units, possibly starting with a gap or with two of a kind in a row.
PenDashes PenDashesFor(const std::vector<double>& pattern, double device_per_unit, double pen_width) {
    struct Run {
        bool dash;
        double length;
    };
    std::vector<Run> runs;
    for (double v : pattern) {
        double length = std::fabs(v) * device_per_unit / pen_width;
        if (!runs.empty() && runs.back().dash == (v >= 0)) {
            runs.back().length += length;
        } else {
            runs.push_back({v >= 0, length});
        }
    }
    PenDashes d;
    if (runs.empty() || (runs.size() == 1 && runs.front().dash)) return d;
    double total = 0;
    for (const Run& r : runs) total += r.length;
    // The pattern repeats, so a last run of the first run's kind continues it: the line starts
    // that far into the merged run. One that starts with a gap is turned to start with a dash.
    double start = 0;
    if (runs.size() > 1 && runs.front().dash == runs.back().dash) {
        start = runs.back().length;
        runs.front().length += runs.back().length;
        runs.pop_back();
    }
    if (!runs.front().dash) {
        if (runs.size() == 1) runs.push_back({true, 0});
        start -= runs.front().length;
        std::rotate(runs.begin(), runs.begin() + 1, runs.end());
    }
    if (start < 0) start += total;
    double clamped_total = 0;
    for (const Run& r : runs) {
        d.pattern.append(std::max(r.length, 1.0));
        clamped_total += d.pattern.back();
    }
    double grow = clamped_total < kMinDashPattern ? kMinDashPattern / clamped_total : 1;
    for (auto& v : d.pattern) v *= grow;
    d.offset = start * grow;
    return d;
}

QTransform ViewTransform::ToDevice() const {
    return QTransform(scale, 0, 0, -scale, device_center.x() - scale * world_center.x,
                      device_center.y() + scale * world_center.y);
}

QPointF ViewTransform::Map(Point2 w) const {
    return {device_center.x() + (w.x - world_center.x) * scale, device_center.y() - (w.y - world_center.y) * scale};
}

Point2 ViewTransform::Unmap(QPointF d) const {
    return {world_center.x + (d.x() - device_center.x()) / scale, world_center.y - (d.y() - device_center.y()) / scale};
}

ViewTransform ViewTransform::Fit(const Bounds2& world, const QRectF& device, double margin) {
    ViewTransform v;
    v.device_center = device.center();
    if (world.Empty()) return v;
    v.world_center = {(world.min_x + world.max_x) / 2, (world.min_y + world.max_y) / 2};
    QRectF inner = device.adjusted(margin, margin, -margin, -margin);
    if (inner.width() <= 0 || inner.height() <= 0) inner = device;
    double w = world.max_x - world.min_x, h = world.max_y - world.min_y;
    double scale = std::numeric_limits<double>::infinity();
    if (w > 0) scale = inner.width() / w;
    if (h > 0) scale = std::min(scale, inner.height() / h);
    // A single point or a bare line has no size on some axis; show one drawing unit there.
    v.scale = std::isfinite(scale) && scale > 0 ? scale : std::min(inner.width(), inner.height());
    return v;
}

namespace {

double Luminance(const QColor& c) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The colour darkened towards black (t = 0) or mixed towards white (t = 1) by the fraction.
QColor Toward(const QColor& c, bool white, double t) {
    const auto mix = [&](int v) { return static_cast<int>(std::lround(white ? v + (255 - v) * t : v * (1 - t))); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor LegibleOn(const QColor& colour, const QColor& background) {
    if (ContrastRatio(colour, background) >= kMinLineContrast) return colour;
    // Scaling the channels together keeps the hue, so a line stays recognisably itself.
    const bool white = Luminance(background) < 0.18;
    double lo = 0, hi = 1;
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (ContrastRatio(Toward(colour, white, mid), background) >= kMinLineContrast ? hi : lo) = mid;
    }
    return Toward(colour, white, hi);
}

QColor EntityColor(int aci, const QColor& background) {
    if (aci == 7) return background.lightness() > 127 ? QColor(Qt::black) : QColor(Qt::white);
    AciRgb c = AciColor(aci);
    return LegibleOn(QColor(c.r, c.g, c.b), background);
}

DrawingPainter::DrawingPainter(PaintOptions options) : options_(std::move(options)) {
    font_.setFamily(options_.font_family);
    font_.setPixelSize(kReferencePixelSize);
    font_.setHintingPreference(QFont::PreferNoHinting);
    QFontMetricsF metrics(font_);
    cap_height_ = metrics.capHeight() > 0 ? metrics.capHeight() : 0.7 * kReferencePixelSize;
}

TextRun DrawingPainter::MeasureText(const std::string& decoded) const {
    QFontMetricsF metrics(font_);
    return {metrics.horizontalAdvance(QString::fromStdString(decoded)) / cap_height_, metrics.ascent() / cap_height_,
            metrics.descent() / cap_height_};
}

TextMeasure DrawingPainter::Measure() const {
    return [this](const std::string& text) { return MeasureText(text); };
}

bool DrawingPainter::IsLabelLayer(const std::string& layer) const {
    return std::find(options_.label_layers.begin(), options_.label_layers.end(), layer) != options_.label_layers.end();
}

QTransform DrawingPainter::TextToDevice(const PlanText& text, const QTransform& to_device, bool label) const {
    // Font pixels (y down, baseline at 0) to run units (y up, 1 = text height).
    const QTransform font_to_run = QTransform::fromScale(1 / cap_height_, -1 / cap_height_);
    QTransform run_to_device = ToQt(text.run_to_plan) * to_device;
    if (label && options_.min_text_height > 0) {
        const QPointF up = run_to_device.map(QPointF(0, 1)) - run_to_device.map(QPointF(0, 0));
        const double height = std::hypot(up.x(), up.y());
        if (height > 0 && height < options_.min_text_height) {
            const double grow = options_.min_text_height / height;
            const QPointF a(text.anchor.x, text.anchor.y);
            run_to_device = QTransform::fromTranslate(-a.x(), -a.y()) * QTransform::fromScale(grow, grow) *
                            QTransform::fromTranslate(a.x(), a.y()) * run_to_device;
        }
    }
    return font_to_run * run_to_device;
}

namespace {

// Separating axes of two convex quadrilaterals: true when their insides meet.
bool Overlap(const QPolygonF& a, const QPolygonF& b) {
    for (const QPolygonF* p : {&a, &b}) {
        for (int i = 0; i < p->size(); ++i) {
            const QPointF e = (*p)[(i + 1) % p->size()] - (*p)[i];
            const QPointF n(-e.y(), e.x());
            double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
            for (const QPointF& q : a) {
                const double v = QPointF::dotProduct(q, n);
                amin = std::min(amin, v), amax = std::max(amax, v);
            }
            for (const QPointF& q : b) {
                const double v = QPointF::dotProduct(q, n);
                bmin = std::min(bmin, v), bmax = std::max(bmax, v);
            }
            if (amax <= bmin || bmax <= amin) return false;
        }
    }
    return true;
}

bool FreeOf(const QPolygonF& box, const std::vector<PlacedLabel>& placed, const std::vector<QPolygonF>& obstacles) {
    for (const PlacedLabel& p : placed)
        if (Overlap(box, p.box)) return false;
    for (const QPolygonF& o : obstacles)
        if (Overlap(box, o)) return false;
    return true;
}

// A label slides along its own line (the nearest one of its layer and colour) in steps of half
// its height, at most this many heights or one and a half of its lengths, before it stays where
// it was; a label without a line nearby slides along its baseline.
constexpr double kLabelStepHeights = 0.5;
constexpr double kLabelReachHeights = 6;
constexpr double kLabelReachLengths = 1.5;
constexpr double kOwnLineHeights = 3;  // how near its line a label's anchor must lie

// A label's line in device units, by arc length.
struct LabelLine {
    std::string layer;
    int aci = 7;
    QPolygonF points;
    bool closed = false;
};

double SegmentLength(const QPointF& a, const QPointF& b) { return std::hypot(b.x() - a.x(), b.y() - a.y()); }

// The point of the line nearest p, as its arc length; false when the line has no length.
bool NearestOnLine(const LabelLine& line, const QPointF& p, double& at, double& distance) {
    const QPolygonF& q = line.points;
    const int n = static_cast<int>(q.size());
    double walked = 0;
    bool any = false;
    for (int k = 0; k + 1 < n + (line.closed ? 1 : 0); ++k) {
        const QPointF a = q[k], b = q[(k + 1) % n];
        const double len = SegmentLength(a, b);
        if (len <= 0) continue;
        const QPointF d = (b - a) / len;
        const double t = std::clamp(QPointF::dotProduct(p - a, d), 0.0, len);
        const double dist = SegmentLength(a + d * t, p);
        if (!any || dist < distance) {
            distance = dist;
            at = walked + t;
            any = true;
        }
        walked += len;
    }
    return any;
}

// The point at arc length s, or none beyond an open line's ends.
std::optional<QPointF> PointOnLine(const LabelLine& line, double s) {
    const QPolygonF& q = line.points;
    const int n = static_cast<int>(q.size());
    const int segments = n - 1 + (line.closed ? 1 : 0);
    double total = 0;
    for (int k = 0; k < segments; ++k) total += SegmentLength(q[k], q[(k + 1) % n]);
    if (total <= 0) return std::nullopt;
    if (line.closed) s = std::fmod(std::fmod(s, total) + total, total);
    if (s < 0 || s > total) return std::nullopt;
    for (int k = 0; k < segments; ++k) {
        const QPointF a = q[k], b = q[(k + 1) % n];
        const double len = SegmentLength(a, b);
        if (s <= len && len > 0) return a + (b - a) * (s / len);
        s -= len;
    }
    return q[n - 1];
}

}  // namespace

std::vector<PlacedLabel> DrawingPainter::LayoutLabels(const cad::Drawing& drawing, const ViewTransform& view) const {
    std::vector<PlacedLabel> placed;
    if (options_.label_layers.empty()) return placed;
    const QTransform to_device = view.ToDevice();
    TextMeasure measure = Measure();
    WalkLimits limits;
    limits.max_entities = options_.max_entities;
    struct Label {
        PlacedLabel placed;
        QPointF anchor;  // device point of the run's anchor
        QPointF along;   // unit vector of the baseline
        double length = 0;
        std::string layer;
        int aci = 7;
    };
    std::vector<Label> labels;
    std::vector<LabelLine> lines;
    std::vector<QPolygonF> obstacles;  // texts that are no labels: tables never move, nor go under one
    std::uint64_t visit = 0;
    const QTransform run_to_font = QTransform::fromScale(cap_height_, -cap_height_);
    WalkModelSpace(
        drawing,
        [&](const cad::Entity& e, const Affine3& to_world, const EntityStyle& style) {
            const std::uint64_t index = visit++;
            const bool label_layer = IsLabelLayer(e.layer);
            if (e.kind != cad::EntityKind::Text) {
                if (!label_layer || e.kind == cad::EntityKind::Insert) return;
                EntityFigure fig = FigureOf(e, to_world, measure);
                for (const PlanPath& path : fig.paths) {
                    LabelLine line{e.layer, style.aci, {}, path.closed};
                    line.points.push_back(to_device.map(QPointF(path.start.x, path.start.y)));
                    for (const PlanPiece& piece : path.pieces)
                        line.points.push_back(to_device.map(QPointF(piece.end.x, piece.end.y)));
                    if (line.points.size() >= 2) lines.push_back(std::move(line));
                }
                return;
            }
            EntityFigure fig = FigureOf(e, to_world, measure);
            if (!fig.text) return;
            const QTransform run_to_device = run_to_font * TextToDevice(*fig.text, to_device, label_layer);
            const TextRun& run = fig.text->run;
            const double top = std::min(run.ascent, 1.2);
            const QPolygonF box =
                run_to_device.map(QPolygonF({QPointF(0, -run.descent), QPointF(run.advance, -run.descent),
                                             QPointF(run.advance, top), QPointF(0, top)}));
            if (!label_layer) {
                obstacles.push_back(box);
                return;
            }
            const QPointF origin = run_to_device.map(QPointF(0, 0));
            const QPointF up = run_to_device.map(QPointF(0, 1)) - origin;
            const double height = std::hypot(up.x(), up.y());
            if (height < kMinTextHeight) return;
            const QPointF end = run_to_device.map(QPointF(run.advance, 0));
            const double length = SegmentLength(origin, end);
            Label l;
            l.placed = PlacedLabel{index, box, height, {}};
            l.anchor = run_to_device.map(QPointF(fig.text->anchor.x, fig.text->anchor.y));
            l.along = length > 0 ? (end - origin) / length : QPointF(1, 0);
            l.length = length;
            l.layer = e.layer;
            l.aci = style.aci;
            labels.push_back(std::move(l));
        },
        limits);

    for (Label& l : labels) {
        PlacedLabel& label = l.placed;
        if (!FreeOf(label.box, placed, obstacles)) {
            const double step = kLabelStepHeights * label.height;
            const double reach = std::max(kLabelReachHeights * label.height, kLabelReachLengths * l.length);
            // Its own line: the nearest of its layer and colour, close to the anchor.
            const LabelLine* own = nullptr;
            double at = 0, best = kOwnLineHeights * label.height;
            for (const LabelLine& line : lines) {
                if (line.aci != l.aci || line.layer != l.layer) continue;
                double s = 0, d = 0;
                if (NearestOnLine(line, l.anchor, s, d) && d <= best) {
                    own = &line;
                    at = s;
                    best = d;
                }
            }
            const std::optional<QPointF> from = own ? PointOnLine(*own, at) : std::optional<QPointF>(l.anchor);
            for (int k = 1; from && k * step <= reach; ++k) {
                bool found = false;
                for (int side : {1, -1}) {
                    const double ds = side * k * step;
                    const std::optional<QPointF> to =
                        own ? PointOnLine(*own, at + ds) : std::optional<QPointF>(l.anchor + l.along * ds);
                    if (!to) continue;
                    const QPointF shift = *to - *from;
                    if (SegmentLength(QPointF(0, 0), shift) > reach) continue;
                    const QPolygonF moved = label.box.translated(shift);
                    if (FreeOf(moved, placed, obstacles)) {
                        label.box = moved;
                        label.shift = shift;
                        found = true;
                        break;
                    }
                }
                if (found) break;
            }
        }
        placed.push_back(label);
    }
    return placed;
}

WalkResult DrawingPainter::Paint(QPainter& painter, const cad::Drawing& drawing, const ViewTransform& view) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(font_);
    const QTransform to_device = view.ToDevice();
    const QTransform base = painter.worldTransform();
    const double pen_width = options_.line_width > 0 ? options_.line_width : 1;
    TextMeasure measure = Measure();
    const std::vector<PlacedLabel> labels = LayoutLabels(drawing, view);
    std::size_t next_label = 0;
    std::uint64_t visit = 0;

    WalkLimits limits;
    limits.max_entities = options_.max_entities;
    const WalkResult result = WalkModelSpace(
        drawing,
        [&](const cad::Entity& e, const Affine3& to_world, const EntityStyle& style) {
            const std::uint64_t index = visit++;
            EntityFigure fig = FigureOf(e, to_world, measure);
            QColor color = EntityColor(style.aci, options_.background);
            QPen pen(color, pen_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            if (options_.show_highlight && e.highlight) {
                pen.setCapStyle(Qt::FlatCap);
                pen.setDashPattern({4, 3});
            } else if (style.linetype) {
                PenDashes dashes = PenDashesFor(style.linetype->pattern, style.linetype_scale * view.scale, pen_width);
                if (!dashes.pattern.isEmpty()) {
                    pen.setCapStyle(Qt::FlatCap);
                    pen.setDashPattern(dashes.pattern);
                    pen.setDashOffset(dashes.offset);
                }
            }
            painter.setPen(pen);
            if (fig.filled) {
                QPainterPath area;
                area.setFillRule(Qt::OddEvenFill);
                for (const auto& path : fig.paths) area.addPath(to_device.map(ToPainterPath(path, view.scale)));
                painter.fillPath(area, color);
            }
            for (const auto& path : fig.paths) painter.drawPath(to_device.map(ToPainterPath(path, view.scale)));
            for (const PlanText& line : fig.more_lines) {
                const QTransform line_to_device = TextToDevice(line, to_device, IsLabelLayer(e.layer));
                const QPointF up = line_to_device.map(QPointF(0, cap_height_)) - line_to_device.map(QPointF(0, 0));
                if (std::hypot(up.x(), up.y()) < kMinTextHeight) continue;
                painter.setWorldTransform(line_to_device * base);
                painter.setPen(color);
                painter.drawText(QPointF(0, 0), QString::fromStdString(line.text));
                painter.setWorldTransform(base);
                painter.setPen(pen);
            }
            if (fig.dot) {
                double r = std::max(pen_width, 1.0);
                painter.save();
                painter.setPen(Qt::NoPen);
                painter.setBrush(color);
                painter.drawEllipse(to_device.map(ToQt(*fig.dot)), r, r);
                painter.restore();
            }
            if (fig.text) {
                QTransform font_to_device = TextToDevice(*fig.text, to_device, IsLabelLayer(e.layer));
                while (next_label < labels.size() && labels[next_label].visit < index) ++next_label;
                if (next_label < labels.size() && labels[next_label].visit == index) {
                    const QPointF shift = labels[next_label].shift;
                    font_to_device *= QTransform::fromTranslate(shift.x(), shift.y());
                }
                QPointF up = font_to_device.map(QPointF(0, cap_height_)) - font_to_device.map(QPointF(0, 0));
                if (std::hypot(up.x(), up.y()) < kMinTextHeight) return;
                painter.setWorldTransform(font_to_device * base);
                painter.setPen(color);
                painter.drawText(QPointF(0, 0), QString::fromStdString(fig.text->text));
                painter.setWorldTransform(base);
            }
        },
        limits);
    painter.restore();
    return result;
}

}  // namespace velsorn::gui
