// Comparing the planned and the conforming building point by point, and the verdicts.
#include "regulation/sky_check.h"

#include "sky/sky_factor.h"

namespace velsorn {

// Compares two sky results at one point and gathers the outcomes into a verdict per limit.
// CompareSkyFactors yields nothing when either result is unusable; CountSkyPoint takes that
// optional and still counts the point. SkyCheckVerdict then derives its answer and its texts from
// those counts.
std::optional<SkyComparison> CompareSkyFactors(const SkyPointResult& planned, const SkyPointResult& conforming) {
    if (!planned.ok() || !conforming.ok()) return std::nullopt;
    // A share of the sky outside 0..100 % is a measurement gone wrong; nothing is compared on it.
    for (double f : {planned.factors.naisetu, conforming.factors.gaisetu})
        if (!(f >= 0 && f <= 100)) return std::nullopt;
    SkyComparison c;
    // Compared as printed, so the list and the verdict never disagree.
    c.planned = RoundDecimals(planned.factors.naisetu, 3);
    c.conforming = RoundDecimals(conforming.factors.gaisetu, 3);
    // Subtracting two rounded values can leave a binary remainder, so the difference is rounded
    // again. Planned 85.1234 against 85.1231 gives 85.123 twice, a difference of 0, and complies.
    c.difference = RoundDecimals(c.planned - c.conforming, 3);
    c.complies = c.planned >= c.conforming;
    return c;
}

bool SkyCheckVerdict::complies() const {
    // With no limit counted there is no evidence either way, and the verdict is not a pass.
    if (limits.empty()) return false;
    for (const SkyLimitVerdict& l : limits)
        if (!l.complies()) return false;
    return true;
}

std::vector<std::string> SkyCheckVerdict::Lines() const {
    std::vector<std::string> lines = {complies() ? "天空率: 適合" : "天空率: 不適合"};
    for (const SkyLimitVerdict& l : limits)
        lines.push_back(std::string(SkyLimitTitle(l.limit)) + (l.complies() ? " 適合 " : " 不適合 ") +
                        std::to_string(l.complying) + "/" + std::to_string(l.points) + " 点");
    return lines;
}

std::string SkyCheckVerdict::Text() const {
    std::string text;
    for (const std::string& line : Lines()) text += (text.empty() ? "" : "  ") + line;
    return text;
}

void CountSkyPoint(SkyCheckVerdict& v, SkyLimit limit, const std::optional<SkyComparison>& c) {
    SkyLimitVerdict* found = nullptr;
    for (SkyLimitVerdict& l : v.limits)
        if (l.limit == limit) found = &l;
    if (!found) {
        v.limits.push_back({limit});
        // Taken after push_back, which may move the elements.
        found = &v.limits.back();
    }
    // Of three points, one without a comparison and one complying, points is 3, compared 2 and
    // complying 1, listed as 1/3.
    ++found->points;
    if (!c) return;
    ++found->compared;
    if (c->complies) ++found->complying;
}

std::optional<SkyLimit> SkyLimitOfPointName(const std::string& name) {
    for (SkyLimit l : {SkyLimit::Road, SkyLimit::Neighbour, SkyLimit::North}) {
        const std::string mark = SkyLimitMark(l);
        // At least one digit must follow the mark, and nothing else; the mark alone matches no
        // limit.
        if (name.size() > mark.size() && name.compare(0, mark.size(), mark) == 0 &&
            name.find_first_not_of("0123456789", mark.size()) == std::string::npos)
            return l;
    }
    return std::nullopt;
}

}  // namespace velsorn
