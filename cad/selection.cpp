// Selection over model space: filters, windows, picking and on-screen selections.
#include "cad/selection.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "cad/document.h"
#include "cad/names.h"

namespace velsorn::cad {

namespace {

using host::HostError;

// Finds entities of model space by window, by point or from a screen selection, scanning the
// drawing's list in order. Filters are matched by MatchesPatternList, which splits a comma list
// and hands each item to the wildcard matcher. The window and point searches work on the plan
// pieces of each entity, and frozen layers are left out except when entities are named by handle.
// ResolveScreenSelection chooses among these ways and passes window modes on to SelectByWindow.
bool Wildcard(std::string_view name, std::string_view pattern) {
    // Iterative * and ? matching.
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for nothing; its place and the current name position are kept
            // for a retry.
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star takes one more character. "AXB" against "A*B": B fails
            // on X, mark moves from 1 to 2, and B then matches.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

const Layer* FindLayer(const Drawing& d, const std::string& name) {
    for (const Layer& l : d.layers)
        if (SameName(l.name, name)) return &l;
    return nullptr;
}

bool Selectable(const Drawing& d, const Entity& e) {
    const Layer* l = FindLayer(d, e.layer);
    // An entity whose layer is not in the table counts as selectable.
    return !l || !l->frozen;
}

// Inside a closed outline of segments (crossing-number rule).
bool InsideOutline(const std::vector<PlanPiece>& pieces, PlanPoint q) {
    bool inside = false;
    for (const PlanPiece& p : pieces) {
        // An edge counts when its ends lie on different sides of q's height and it passes to the
        // right of q. The same strict comparison at both ends counts a shared corner once and
        // skips horizontal edges, which would divide by zero. In a square from 0 to 2 with q at
        // (1,1) only the right side counts, so q is inside.
        if ((p.a.y > q.y) != (p.b.y > q.y) && q.x < p.a.x + (q.y - p.a.y) * (p.b.x - p.a.x) / (p.b.y - p.a.y))
            inside = !inside;
    }
    return inside;
}

}  // namespace

bool MatchesPatternList(const std::string& name, const std::string& patterns) {
    const std::string upper = UpperName(name);
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = patterns.find(',', start);
        std::string item = patterns.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Blanks around an item are trimmed, so "CIRCLE, TEXT" works. An item left empty matches
        // only an empty name.
        const auto b = item.find_first_not_of(' ');
        const auto e = item.find_last_not_of(' ');
        item = b == std::string::npos ? "" : item.substr(b, e - b + 1);
        if (Wildcard(upper, UpperName(item))) return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

// Run before any search, because FilterAdmits meets a bad code only when there is an entity to
// test; with an empty model space it would go unnoticed.
void CheckFilter(const host::SelectionFilter& filter) {
    for (const auto& f : filter)
        if (f.code != 0 && f.code != 8 && f.code != 6 && f.code != 62)
            throw HostError("選択フィルタのグループコード " + std::to_string(f.code) + " は使えません.");
}

// The conditions are joined by "and", so an empty filter admits every entity.
bool FilterAdmits(const Entity& e, const host::SelectionFilter& filter) {
    for (const auto& f : filter) {
        switch (f.code) {
            case 0:
                if (!MatchesPatternList(DxfTypeName(e), f.value)) return false;
                break;
            case 8:
                if (!MatchesPatternList(e.layer, f.value)) return false;
                break;
            case 6:
                if (!MatchesPatternList(e.linetype, f.value)) return false;
                break;
            case 62: {
                // from_chars leaves v at -1 when the text does not start with a number. The colour
                // is compared as one number, without lists or wildcards.
                int v = -1;
                std::from_chars(f.value.data(), f.value.data() + f.value.size(), v);
                if (e.color != v) return false;
                break;
            }
            default: throw HostError("選択フィルタのグループコード " + std::to_string(f.code) + " は使えません.");
        }
    }
    return true;
}

std::vector<Handle> SelectByWindow(const Drawing& drawing, TAcadPoint c1, TAcadPoint c2, bool crossing,
                                   const host::SelectionFilter& filter) {
    CheckFilter(filter);
    // The corners may come in any order: (5,1) and (2,4) give a window from 2 to 5 in x and 1 to 4
    // in y.
    Extents window;
    window.Add(static_cast<double>(c1.x), static_cast<double>(c1.y));
    window.Add(static_cast<double>(c2.x), static_cast<double>(c2.y));
    std::vector<Handle> found;
    for (const Entity& e : drawing.model_space) {
        if (!Selectable(drawing, e) || !FilterAdmits(e, filter)) continue;
        const std::vector<PlanPiece> pieces = PlanPieces(drawing, e);
        const auto ext = PieceExtents(pieces);
        // An entity without extents has nothing to compare with the window and is not found.
        if (!ext) continue;
        // Touching the window's edge still counts as inside.
        const bool inside = ext->min_x >= window.min_x && ext->max_x <= window.max_x && ext->min_y >= window.min_y &&
                            ext->max_y <= window.max_y;
        const bool apart = ext->max_x < window.min_x || ext->min_x > window.max_x || ext->max_y < window.min_y ||
                           ext->min_y > window.max_y;
        // The box tests come first, and the pieces are examined only when the boxes meet.
        // Overlapping boxes are not enough: a diagonal line's box can cover a window the line
        // itself misses.
        if (inside || (crossing && !apart && PiecesCrossWindow(pieces, window))) found.push_back(e.handle);
    }
    return found;
}

std::optional<Handle> EntityAtPoint(const Drawing& drawing, TAcadPoint p, double tolerance) {
    std::optional<Handle> best;
    double best_d = tolerance;
    const PlanPoint q{static_cast<double>(p.x), static_cast<double>(p.y)};
    for (const Entity& e : drawing.model_space) {
        if (!Selectable(drawing, e)) continue;
        const std::vector<PlanPiece> pieces = PlanPieces(drawing, e);
        // A text is picked anywhere inside its box.
        const double d = e.kind == EntityKind::Text && InsideOutline(pieces, q) ? 0 : DistanceToPieces(pieces, q);
        // best_d starts at the tolerance, so a distance equal to it is still a hit, and "<=" lets
        // the later entity win a tie.
        if (d <= best_d) {
            best_d = d;
            best = e.handle;
        }
    }
    return best;
}

std::vector<Handle> ResolveScreenSelection(const Drawing& drawing, const host::ScreenSelection& s,
                                           const host::SelectionFilter& filter) {
    using Mode = host::ScreenSelection::Mode;
    // Checked here as well, since a list of handles that is empty would never reach FilterAdmits.
    CheckFilter(filter);
    std::vector<Handle> found;
    switch (s.mode) {
        case Mode::Crossing:
        case Mode::Window: return SelectByWindow(drawing, s.corner1, s.corner2, s.mode == Mode::Crossing, filter);
        case Mode::All:
        case Mode::Layers:
            for (const Entity& e : drawing.model_space) {
                if (!Selectable(drawing, e) || !FilterAdmits(e, filter)) continue;
                // Each name may itself be a comma list with wildcards. Without names, Layers
                // selects nothing.
                if (s.mode == Mode::Layers && std::none_of(s.names.begin(), s.names.end(), [&](const std::string& n) {
                        return MatchesPatternList(e.layer, n);
                    }))
                    continue;
                found.push_back(e.handle);
            }
            return found;
        case Mode::Handles: {
            std::unordered_map<Handle, const Entity*> by_handle;
            by_handle.reserve(drawing.model_space.size());
            // The map points into model_space, so it holds only while the drawing is unchanged,
            // here for the length of the call.
            for (const Entity& e : drawing.model_space) by_handle.emplace(e.handle, &e);
            std::unordered_set<Handle> taken;
            for (const std::string& text : s.names) {
                const Handle h = host::ParseHandle(text);
                // Handle 0 is treated as not found without a lookup.
                const auto it = h == 0 ? by_handle.end() : by_handle.find(h);
                // One unknown handle fails the whole selection; no partial result is returned.
                if (it == by_handle.end()) throw HostError("図形 " + text + " はモデル空間にありません.");
                // Handles come back in the order they were named, each once: "1A,1A" gives one
                // entry. An entity the filter refuses is skipped without an error.
                if (FilterAdmits(*it->second, filter) && taken.insert(h).second) found.push_back(h);
            }
            return found;
        }
    }
    return found;
}

}  // namespace velsorn::cad
