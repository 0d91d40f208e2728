// Picking points and reading point marks, with the name texts found beside them.
#include "host/point_picking.h"

#include <cmath>

#include "host/output.h"

namespace velsorn::host {

// The first text of a crossing window round p, or "" when there is none. The temporary set is
// deleted also when the search fails.
std::string NameTextNear(IDocument& doc, TAcadPoint p) {
    Ref<ISelectionSet> set = GetTempSelectionSet(doc);
    try {
        set->Select(SelectMode::Crossing, {p.x - kPointNameReach, p.y + kPointNameReach, p.z},
                    {p.x + kPointNameReach, p.y - kPointNameReach, p.z}, {{0, "TEXT"}});
        std::string name;
        for (int i = 0; i < set->Count(); ++i) {
            Ref<IEntity> e = set->Item(i);
            if (e->EntityName() == "AcDbText") {
                name = As<IText>(*e).TextString();
                break;
            }
        }
        set->Delete();
        return name;
    } catch (...) {
        try {
            set->Delete();
        } catch (const HostError&) {
        }
        throw;
    }
}

void PickPointsContinuously(IDocument& doc, const std::string& prompt, std::vector<TTempPoint>& points) {
    Ref<IUtility> utility = doc.Utility();
    try {
        for (;;) {
            const TAcadPoint p = utility->GetPoint(std::nullopt, prompt);
            utility->Prompt("座標が指示されました.\r\n");
            TTempPoint record;
            record.pt = p;
            record.Name = std::to_string(points.size() + 1);
            points.push_back(record);
            if (std::string name = NameTextNear(doc, p); !name.empty()) points.back().Name = name;
        }
    } catch (const HostError&) {
        // Enter, Escape or a failing call: the picking is over.
    }
}

std::vector<TTempPoint> MarkedPoints(ISelectionSet& set) {
    std::vector<TTempPoint> points;
    const int n = set.Count();
    for (int i = 0; i < n; ++i) {
        Ref<IEntity> e = set.Item(i);
        if (e->EntityName() != "AcDbCircle") continue;
        TTempPoint record;
        record.pt = As<ICircle>(*e).Center();
        record.id = static_cast<int>(points.size()) + 1;
        record.Name = std::to_string(record.id);
        points.push_back(record);
    }
    for (TTempPoint& p : points) {
        for (int i = 0; i < n; ++i) {
            Ref<IEntity> e = set.Item(i);
            if (e->EntityName() != "AcDbText") continue;
            const IText& text = As<IText>(*e);
            const TAcadPoint at = text.InsertionPoint();
            if (std::fabs(at.x - p.pt.x) <= kPointNameReach && std::fabs(at.y - p.pt.y) <= kPointNameReach) {
                p.Name = text.TextString();
                break;
            }
        }
    }
    return points;
}

}  // namespace velsorn::host
