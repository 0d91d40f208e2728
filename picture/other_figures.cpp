// Plan figures of the kinds the drawing keeps only as DXF groups: paragraph texts (MTEXT) as
// lines of text, splines as fine polylines through their curve, hatches as their boundary paths,
// filled when the hatch is solid.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "core/angles.h"
#include "picture/plan_figures.h"

namespace velsorn::gui {
namespace {

// Also the number of chords for a hatch arc, whatever its sweep.
constexpr int kSplineStepsPerSpan = 16;
constexpr double kLineSpacing = 5.0 / 3.0;  // paragraph lines, in text heights

// Text that does not start with a number, or is out of range, gives 0, because from_chars then
// leaves v alone. It does not skip blanks itself, hence the loop before it.
double Number(const std::string& text) {
    double v = 0;
    const char* b = text.data();
    while (b < text.data() + text.size() && *b == ' ') ++b;
    std::from_chars(b, text.data() + text.size(), v);
    return v;
}

using Groups = std::vector<std::pair<int, std::string>>;

// Takes the first group with the code, so for codes that repeat, such as coordinates, later values
// need a walk over the groups.
double First(const Groups& g, int code, double fallback = 0) {
    for (const auto& [c, v] : g)
        if (c == code) return Number(v);
    return fallback;
}

Point2 Plan(const Affine3& to_world, double x, double y, double z = 0) {
    const Vec3 w = to_world.Apply({x, y, z});
    return {w.x, w.y};
}

PlanPath Through(const std::vector<Point2>& points, bool closed) {
    PlanPath path;
    if (points.empty()) return path;
    path.start = points[0];
    for (std::size_t i = 1; i < points.size(); ++i) path.pieces.push_back({points[i], {}});
    // The closing piece back to the start is added only from three points on; with two it would
    // just retrace the line.
    if (closed && points.size() > 2) path.pieces.push_back({points[0], {}});
    path.closed = closed;
    return path;
}

// The MTEXT's text without its formatting codes, split at its paragraph breaks.
std::vector<std::string> ParagraphLines(const Groups& g) {
    // DXF puts the leading chunks of a long text in groups 3 and the last chunk in group 1, so the
    // 3s are joined first, in file order.
    std::string raw;
    for (const auto& [c, v] : g)
        if (c == 3) raw += v;
    for (const auto& [c, v] : g)
        if (c == 1) raw += v;
    // Starts with one empty line, so back() is valid from the first character on and the result is
    // never empty.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char ch = raw[i];
        // Bare braces only group formatting and are dropped; escaped ones are kept further down.
        // So {\H2;AB}\PC becomes the two lines AB and C.
        if (ch == '{' || ch == '}') continue;
        if (ch == '\\' && i + 1 < raw.size()) {
            const char code = raw[++i];
            if (code == 'P' || code == 'n') {
                lines.emplace_back();
            } else if (code == '~') {
                lines.back() += ' ';
            } else if (code == '\\' || code == '{' || code == '}') {
                lines.back() += code;
            } else if (code == 'L' || code == 'l' || code == 'O' || code == 'o' || code == 'K' || code == 'k') {
                // underline and the like: nothing to draw here
            } else {
                // \f…; \H…; \C…; and the other codes with a value run to their semicolon.
                const std::size_t end = raw.find(';', i);
                if (end == std::string::npos) break;
                // Leaves i on the semicolon, and the loop's own increment then steps past it.
                i = end;
            }
            continue;
        }
        lines.back() += ch;
    }
    return lines;
}

void AddParagraph(const Groups& g, const TAcadPoint& normal, const Affine3& to_world, const TextMeasure& measure,
                  EntityFigure& fig) {
    const double height = First(g, 40, 2.5);
    double rotation = First(g, 50);
    bool has_direction = false;
    for (const auto& [c, v] : g) has_direction |= c == 11;
    // A direction vector in groups 11 and 21 overrides the angle in group 50. It is turned into
    // degrees because TextGeom takes degrees.
    if (has_direction) rotation = std::atan2(First(g, 21), First(g, 11)) * 180 / kPiDouble;
    const int attachment = static_cast<int>(First(g, 71, 1));
    // Attachments 1 to 9 run left to right and then top to bottom: 8 gives column 1 and row 2, the
    // bottom centre. Clamping keeps odd values inside this grid.
    const int column = (std::clamp(attachment, 1, 9) - 1) % 3, row = (std::clamp(attachment, 1, 9) - 1) / 3;
    const std::vector<std::string> lines = ParagraphLines(g);
    const double x = First(g, 10), y = First(g, 20), z = First(g, 30);
    const double step = height * kLineSpacing;
    const double turn = rotation * kPiDouble / 180;
    const int n = static_cast<int>(lines.size());
    for (int i = 0; i < n; ++i) {
        // The first line hangs from a top attachment, the last stands on a bottom one.
        const double down = row == 0 ? i * step : row == 1 ? (i - (n - 1) / 2.0) * step : (i - (n - 1)) * step;
        // Each line becomes a single-line text of its own, justified like the paragraph, so
        // TextFigure does the measuring and placing. Its valign counts the other way from row: 3
        // is top, 2 middle, 1 bottom.
        cad::TextGeom t;
        t.text = lines[i];
        t.height = height;
        t.rotation_deg = rotation;
        t.halign = column;
        t.valign = row == 0 ? 3 : row == 1 ? 2 : 1;
        // Moves down at right angles to the baseline: unrotated text goes towards smaller y, text
        // turned by 90 degrees towards larger x. With height 3 the step is 5, so three
        // middle-attached lines sit at -5, 0 and 5.
        t.insertion = {x + down * std::sin(turn), y - down * std::cos(turn), z};
        t.alignment = t.insertion;
        std::optional<PlanText> line = TextFigure(t, normal, to_world, measure);
        // A line without a figure leaves its space empty, since the offset depends on i and not on
        // the lines kept.
        if (!line) continue;
        if (!fig.text) fig.text = std::move(line);
        else fig.more_lines.push_back(std::move(*line));
    }
}

// De Boor's evaluation of the B-spline at parameter u.
Point2 DeBoor(int degree, const std::vector<double>& knots, const std::vector<Point2>& ctrl,
              const std::vector<double>& weights, double u) {
    // Needs at least degree + 1 control points and exactly ctrl.size() + degree + 1 knots;
    // AddSpline checks both, and the indexing below relies on it.
    const int n = static_cast<int>(ctrl.size());
    // Looks for the knot span that holds u. Stopping at n - 1 lets the end parameter, which lies
    // in no half-open span, use the last one.
    int k = degree;
    while (k < n - 1 && u >= knots[k + 1]) ++k;
    std::vector<double> px(degree + 1), py(degree + 1), pw(degree + 1);
    for (int j = 0; j <= degree; ++j) {
        const int i = std::clamp(k - degree + j, 0, n - 1);
        // Weights count only when there is one for each control point. Points are multiplied by
        // them here and divided by the blended weight at the end, which makes the curve rational.
        const double w = weights.size() == ctrl.size() ? weights[i] : 1;
        px[j] = ctrl[i].x * w;
        py[j] = ctrl[i].y * w;
        pw[j] = w;
    }
    for (int r = 1; r <= degree; ++r)
        for (int j = degree; j >= r; --j) {
            // j runs downwards so that px[j - 1] still holds the previous round's value. For a
            // cubic with knots 0,0,0,0,1,1,1,1 and u = 0.5 every a is 0.5, giving (p0 + 3 p1 + 3
            // p2 + p3) / 8.
            const int i = k - degree + j;
            const double span = knots[i + degree - r + 1] - knots[i];
            // Repeated knots make a span of zero length; a = 0 avoids dividing by it.
            const double a = span > 0 ? (u - knots[i]) / span : 0;
            px[j] = (1 - a) * px[j - 1] + a * px[j];
            py[j] = (1 - a) * py[j - 1] + a * py[j];
            pw[j] = (1 - a) * pw[j - 1] + a * pw[j];
        }
    const double w = pw[degree] != 0 ? pw[degree] : 1;
    return {px[degree] / w, py[degree] / w};
}

void AddSpline(const Groups& g, const Affine3& to_world, EntityFigure& fig) {
    std::vector<Point2> ctrl, fit;
    std::vector<double> knots, weights;
    double x = 0, fx = 0;
    bool have_x = false, have_fx = false;
    for (const auto& [c, v] : g) {
        // A point is stored only when its y arrives after an x, so a stray coordinate cannot pair
        // up with an old one.
        if (c == 10) x = Number(v), have_x = true;
        else if (c == 20 && have_x) ctrl.push_back({x, Number(v)}), have_x = false;
        else if (c == 11) fx = Number(v), have_fx = true;
        else if (c == 21 && have_fx) fit.push_back({fx, Number(v)}), have_fx = false;
        else if (c == 40) knots.push_back(Number(v));
        else if (c == 41) weights.push_back(Number(v));
    }
    const int degree = static_cast<int>(First(g, 71, 3));
    const bool closed = (static_cast<int>(First(g, 70)) & 1) != 0;
    std::vector<Point2> curve;
    // Falls back to the fit points, and then to the bare control polygon, when the knots do not
    // match the control points and degree.
    if (degree >= 1 && ctrl.size() > static_cast<std::size_t>(degree) && knots.size() == ctrl.size() + degree + 1) {
        // The curve is defined only between these two knots; those outside merely shape its ends.
        // A cubic with 7 control points has 4 spans, so 64 steps and 65 points.
        const double u0 = knots[degree], u1 = knots[ctrl.size()];
        const int steps = kSplineStepsPerSpan * static_cast<int>(ctrl.size() - degree);
        for (int s = 0; s <= steps; ++s)
            curve.push_back(DeBoor(degree, knots, ctrl, weights, u0 + (u1 - u0) * s / steps));
    } else if (fit.size() >= 2) {
        // Only fit points: a Catmull-Rom curve through them.
        for (std::size_t i = 0; i + 1 < fit.size(); ++i) {
            // At either end the missing neighbour is replaced by the end point itself.
            const Point2 p0 = fit[i ? i - 1 : i], p1 = fit[i], p2 = fit[i + 1],
                         p3 = fit[i + 2 < fit.size() ? i + 2 : i + 1];
            // Stops short of t = 1, which is the next stretch's t = 0, so no point is doubled; the
            // last fit point is added after the loop. Three fit points give 33 curve points.
            for (int s = 0; s < kSplineStepsPerSpan; ++s) {
                const double t = static_cast<double>(s) / kSplineStepsPerSpan, t2 = t * t, t3 = t2 * t;
                const auto mix = [&](double a, double b, double c, double d) {
                    return 0.5 *
                           (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
                };
                curve.push_back({mix(p0.x, p1.x, p2.x, p3.x), mix(p0.y, p1.y, p2.y, p3.y)});
            }
        }
        curve.push_back(fit.back());
    } else if (ctrl.size() >= 2) {
        curve = ctrl;
    }
    for (Point2& p : curve) p = Plan(to_world, p.x, p.y);
    if (curve.size() >= 2) fig.paths.push_back(Through(curve, closed));
}

// The boundary paths of a hatch: polylines with bulges, or edges of lines, arcs and ellipses.
void AddHatch(const Groups& g, const Affine3& to_world, EntityFigure& fig) {
    // Starts at the path count, because the groups before it hold an elevation point whose 10 and
    // 20 would otherwise be read as boundary coordinates.
    std::size_t i = 0;
    while (i < g.size() && g[i].first != 91) ++i;
    if (i == g.size()) return;
    const int paths = static_cast<int>(Number(g[i++].second));
    const double z = First(g, 30);
    // Moves the shared cursor i forward to the next group with this code and past it. It never
    // goes back, so values must be asked for in file order. At the end of the groups it gives 0,
    // and the loops test i so that a count too large for the data ends early.
    const auto next = [&](int code) -> double {
        while (i < g.size() && g[i].first != code) ++i;
        return i < g.size() ? Number(g[i++].second) : 0;
    };
    for (int p = 0; p < paths && i < g.size(); ++p) {
        const int flags = static_cast<int>(next(92));
        std::vector<Point2> points;
        if (flags & 2) {
            const bool bulges = next(72) != 0;
            next(73);
            const int n = static_cast<int>(next(93));
            for (int k = 0; k < n && i < g.size(); ++k) {
                // Separate declarators are evaluated left to right, which the cursor needs; two
                // next calls as arguments of one function would have no fixed order.
                const double x = next(10), y = next(20);
                points.push_back(Plan(to_world, x, y, z));
                if (bulges && i < g.size() && g[i].first == 42) ++i;
            }
        } else {
            const int edges = static_cast<int>(next(93));
            for (int k = 0; k < edges && i < g.size(); ++k) {
                const int type = static_cast<int>(next(72));
                if (type == 1) {
                    const double x1 = next(10), y1 = next(20), x2 = next(11), y2 = next(21);
                    // Only the first edge adds its start point; later ones join on to the end of
                    // the edge before.
                    if (points.empty()) points.push_back(Plan(to_world, x1, y1, z));
                    points.push_back(Plan(to_world, x2, y2, z));
                } else if (type == 2 || type == 3) {
                    const double cx = next(10), cy = next(20);
                    double mx = 0, my = 0, ratio = 1, r = 0;
                    if (type == 3) mx = next(11), my = next(21), ratio = next(40);
                    else r = next(40);
                    double a0 = next(50) * kPiDouble / 180, a1 = next(51) * kPiDouble / 180;
                    const bool ccw = next(73) != 0;
                    if (!ccw) std::swap(a0, a1), a0 = -a0, a1 = -a1;
                    // Keeps the sweep from running backwards: a counter-clockwise arc from 270 to
                    // 90 degrees becomes 270 to 450 and passes through 0.
                    if (a1 < a0) a1 += kTwoPi;
                    // A circular arc is treated as an ellipse with ratio 1 and no turn. For a
                    // major axis of (0, 10) and ratio 0.5, major is 10 and turn 90 degrees, so
                    // angle 0 lands on (0, 10) and angle 90 on (-5, 0), relative to the centre.
                    const double major = type == 3 ? std::hypot(mx, my) : r, turn = type == 3 ? std::atan2(my, mx) : 0;
                    for (int s = 0; s <= kSplineStepsPerSpan; ++s) {
                        double a = a0 + (a1 - a0) * s / kSplineStepsPerSpan;
                        if (!ccw) a = -a;
                        const double ex = major * std::cos(a), ey = major * ratio * std::sin(a);
                        points.push_back(Plan(to_world, cx + ex * std::cos(turn) - ey * std::sin(turn),
                                              cy + ex * std::sin(turn) + ey * std::cos(turn), z));
                    }
                } else {
                    return;  // a spline edge: its groups are not followed here
                }
            }
        }
        if (points.size() >= 2) fig.paths.push_back(Through(points, true));
    }
    fig.filled = static_cast<int>(First(g, 70)) == 1;
}

}  // namespace

// Adds to fig and leaves it untouched for other types. Only MTEXT needs the normal and the text
// measure.
void AddOtherFigure(const cad::OtherGeom& g, const TAcadPoint& normal, const Affine3& to_world,
                    const TextMeasure& measure, EntityFigure& fig) {
    if (g.dxf_type == "MTEXT") AddParagraph(g.groups, normal, to_world, measure, fig);
    else if (g.dxf_type == "SPLINE") AddSpline(g.groups, to_world, fig);
    else if (g.dxf_type == "HATCH") AddHatch(g.groups, to_world, fig);
}

}  // namespace velsorn::gui
