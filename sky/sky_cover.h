// What the building covers on the sky map of one point: the union of the regions between each
// projected edge and the rim, found by a sweep round the centre. It falls into parts (masses with
// open sky between them); a part that goes all the way round leaves the sky in its middle.
#pragma once

#include <vector>

#include "core/point.h"
#include "core/records.h"

namespace velsorn {

// One projected chord, map coordinates north up: a at the map angle `from`, b at `to`, the turn
// from a to b counter-clockwise, from in [0, 2pi) and to in (from, from + pi] but at most 2pi
// (a chord across the +x axis is cut there).
struct SkyChord {
    TAcadPoint a, b;
    long double from = 0, to = 0;
};

// A stretch of directions [from, to] in which the nearest building is one chord (or none).
struct SkyStretch {
    long double from = 0, to = 0;
    int chord = -1;             // index in SkyCover::chords; -1: open sky down to the horizon
    TAcadPoint at_from, at_to;  // the nearest building point at each end (on the rim for sky)
};

// One connected part of the covered region.
struct SkyCoverPart {
    long double from = 0, to = 0;  // its directions, counter-clockwise; to - from up to 2pi
    bool surrounds = false;        // building in every direction: sky only in the middle
    // Nearest building points from `from` to `to`, each once, radial steps included. The first
    // and the last stand on the feet (the radial lines down to the rim) of the part.
    std::vector<TAcadPoint> edge;
    std::vector<long double> edge_angle;  // the direction of each edge point, counting on past 2pi
    std::vector<TAcadPoint> rim;          // the rim under the part, from `from` to `to`; none when it surrounds
    // The outline as a closed chain, counter-clockwise (the building on its left): rim from `from`
    // to `to` at 0.25 deg steps, down the foot, back along `edge`, up the other foot. For a part
    // that surrounds the centre: the whole rim, and `hole` the edge closed, clockwise.
    std::vector<TLineEnt> ring;
    std::vector<TLineEnt> hole;
};

// One closed outline ring; a hole is sky enclosed by building.
struct SkyRing {
    std::vector<TLineEnt> chain;
    bool hole = false;
};

struct SkyCover {
    long double R = 0;
    std::vector<SkyChord> chords;
    std::vector<SkyStretch> stretches;  // in order round the centre, from 0 to 2pi; never two of one chord in a row
    std::vector<SkyCoverPart> parts;

    bool Empty() const { return parts.empty(); }
    // The nearest building point in the map direction `angle` (radians, any turn), or the rim
    // point when none; `chord` gets the chord it lies on (-1 for sky). Where the nearest building
    // jumps in that very direction, the side counter-clockwise of it, or with `before` the other.
    TAcadPoint Nearest(long double angle, int* chord = nullptr, bool before = false) const;
    // Area covered, square drawing units (the outline polygons: rim at 0.25 deg chords).
    long double Area() const;
    // Every outline ring, holes as rings of their own.
    std::vector<SkyRing> Rings() const;
};

// The covered region of the given projected segments (map coordinates north up; a segment's ends
// in any order) for a map of radius R.
SkyCover CoverOfSegments(const std::vector<TLineEnt>& segments, long double R);

// Which segments (map coordinates north up) can be the nearest building in some direction; the
// others lie behind nearer ones throughout. Decided in doubles: `margin` (drawing units) covers
// their rounding and any error of the coordinates given.
std::vector<char> MayBeNearest(const std::vector<TLineEnt>& segments, long double R, double margin);

// The bins of directions MayBeNearest decides on, fed one segment at a time: each bin holds how
// far from the centre the nearest building can at most lie in it (the farther end, within the
// bin, of any segment spanning the whole bin). A segment whose nearest point lies beyond that
// bound in every bin it meets is hidden there throughout.
class NearestBins {
public:
    // A segment in doubles, its ends counter-clockwise: a at `from`, b at `to` (to may pass 2pi).
    struct Flat {
        double ax = 0, ay = 0, bx = 0, by = 0, from = 0, to = 0;
        bool spans = false;  // false: seen edge-on, it covers no direction
    };
    static Flat Of(double ax, double ay, double bx, double by);
    // The same with the ends' directions given, atan2(y, x) put into [0, 2pi).
    static Flat Of(double ax, double ay, double a0, double bx, double by, double a1);

    NearestBins(long double R, double margin);
    // Lowers the bound of every bin the segment spans whole.
    void Add(const Flat& f);
    // The same for the chain through points (x[i], y[i]) with their directions (as Of takes them)
    // and its segments' Flats (segment i from point i to i + 1): a bin the chain spans whole gets
    // the farthest the chain comes within it, though no single segment of it may span the bin.
    void AddChain(const double* x, const double* y, const double* angle, const Flat* segments, std::size_t points);
    // Whether the segment can be the nearest building in some direction, by the bounds so far.
    bool MayBeNearest(const Flat& f) const;
    // The highest bound over the bins that meet the directions [from, to] (radians, from <= to,
    // any turn): nothing nearer than this can be hidden everywhere there.
    double Reach(double from, double to) const;
    double Margin() const { return margin_; }
    // The width of one bin of directions, radians.
    static double BinWidth();

private:
    double margin_;
    std::vector<double> bound_;
};

// Signed area of a closed chain (each segment's start taken), square drawing units.
long double ChainArea(const std::vector<TLineEnt>& chain);

}  // namespace velsorn
