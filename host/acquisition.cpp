// Reading the user's selection into the acquisition lists: one record per entity, polyline
// vertices behind each other, tied to their polyline by its handle.
#include "host/acquisition.h"

#include "core/angles.h"

namespace velsorn::host {

namespace {

// Degrees from the radians of an ellipse's parameters, the way the stored angle fields take them.
double ToDegrees(double radians) {
    // The product is formed in long double and rounded to double once, on return.
    return static_cast<double>(static_cast<long double>(radians) * kDegreesPerRadianLong);
}

// Appends one head record and then one record per vertex, all with the same handle. The stride is
// the count of numbers per vertex in Coordinates(): 2 for x, y and 3 for x, y, z.
void ReadPolyline(IPolyline& pl, const std::string& handle, int stride, bool three_d, EntityLists& lists) {
    TLwpEnt head;
    head.hand = handle;
    head.code70 = pl.Closed() ? 1 : 0;
    // For a 3D polyline these properties are not asked for, and the head keeps its default values.
    if (!three_d) {
        head.code38 = pl.Elevation();
        head.code39 = pl.Thickness();
        head.atumi = head.code39;
        head.code210 = pl.Normal();
    }
    const std::vector<double> xy = pl.Coordinates();
    // An incomplete vertex at the end is dropped: 7 numbers with stride 3 make 2 vertices.
    const int n = static_cast<int>(xy.size()) / stride;
    lists.polylines.push_back(head);
    for (int i = 0; i < n; ++i) {
        TLwpEle v;
        v.hand = handle;
        v.code10.x = xy[i * stride];
        v.code10.y = xy[i * stride + 1];
        // Flat polylines take the elevation as z for every vertex, even when the stride is 3 and
        // the coordinates bring a third number.
        v.code10.z = three_d ? xy[i * stride + 2] : head.code38;
        // Segments of a 3D polyline are straight, so no bulge is asked for.
        v.code42 = three_d ? 0 : pl.GetBulge(i);
        lists.vertices.push_back(v);
    }
}

}  // namespace

int ReadSelectedEntities(ISelectionSet& set, EntityLists& lists) {
    // Starts from empty lists, so nothing of an earlier reading remains.
    lists = EntityLists{};
    const int n = set.Count();
    for (int i = 0; i < n; ++i) {
        Ref<IEntity> entity = set.Item(i);
        // The name must match exactly and decides which interface the entity is used through; one
        // without a branch leaves no record.
        const std::string name = entity->EntityName();
        if (name == "AcDbLine") {
            auto& e = As<ILine>(*entity);
            TLineEnt r;
            r.id = 0;
            r.st = e.StartPoint();
            r.ed = e.EndPoint();
            r.atumi = e.Thickness();
            r.code210 = e.Normal();
            lists.lines.push_back(r);
        } else if (name == "AcDbCircle") {
            auto& e = As<ICircle>(*entity);
            TCircleEnt r;
            r.center = e.Center();
            r.hankei = e.Radius();
            r.atumi = e.Thickness();
            r.code210 = e.Normal();
            lists.circles.push_back(r);
        } else if (name == "AcDbArc") {
            auto& e = As<IArc>(*entity);
            TArcEnt r;
            r.center = e.Center();
            r.hankei = e.Radius();
            r.atumi = e.Thickness();
            r.code210 = e.Normal();
            r.stdeg = e.StartDegrees();
            r.eddeg = e.EndDegrees();
            lists.arcs.push_back(r);
        } else if (name == "AcDbEllipse") {
            auto& e = As<IEllipse>(*entity);
            TEllipseEnt r;
            r.center = e.Center();
            r.henpei = e.RadiusRatio();
            r.endpoint = e.MajorAxis();
            r.code210 = e.Normal();
            // An ellipse gives its angles in radians, while the arc above already answers in
            // degrees.
            r.kaisi = ToDegrees(e.StartAngle());
            r.owari = ToDegrees(e.EndAngle());
            lists.ellipses.push_back(r);
        } else if (name == "AcDbPolyline") {
            ReadPolyline(As<IPolyline>(*entity), entity->Handle(), 2, false, lists);
        } else if (name == "AcDb2dPolyline") {
            // Three numbers per vertex but still flat: the third is skipped and the elevation
            // used.
            ReadPolyline(As<IPolyline>(*entity), entity->Handle(), 3, false, lists);
        } else if (name == "AcDb3dPolyline") {
            ReadPolyline(As<IPolyline>(*entity), entity->Handle(), 3, true, lists);
        } else if (name == "AcDbFace") {
            // Sloped roof planes are drawn as 3D faces; the building model turns them into edges.
            IFace3D& face = As<IFace3D>(*entity);
            TFaceEnt rec;
            rec.hand = entity->Handle();
            rec.p1 = face.Coordinate(0);
            rec.p2 = face.Coordinate(1);
            rec.p3 = face.Coordinate(2);
            rec.p4 = face.Coordinate(3);
            lists.faces.push_back(rec);
        }
    }
    // Two lines, a circle, a polyline of five vertices and three arcs give 4. Faces are not
    // counted either, so 0 does not mean that the lists are empty.
    return static_cast<int>(lists.lines.size() + lists.circles.size() + lists.polylines.size());
}

Ref<ISelectionSet> BuildingSelectionSet(IDocument& doc) {
    Ref<ISelectionSets> sets = doc.SelectionSets();
    const int n = sets->Count();
    // The search by name comes before Add, so repeated selections in a document share one set.
    for (int i = 0; i < n; ++i) {
        Ref<ISelectionSet> set = sets->Item(i);
        if (set->Name() == kBuildingSelectionSet) {
            // Without this, entities of the previous selection would be read again with the new
            // ones.
            set->Clear();
            return set;
        }
    }
    return sets->Add(kBuildingSelectionSet);
}

}  // namespace velsorn::host
