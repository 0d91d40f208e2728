// Entity objects of the host interface over the drawing's entity records.
#include <cmath>

#include "cad/entity_geometry.h"
#include "cad/host_objects.h"
#include "cad/names.h"
#include "cad/transform.h"

namespace velsorn::cad {

namespace {

using host::HostError;
using host::Ref;

class EntityAccess {
public:
    EntityAccess(DocumentPtr doc, Handle owner, Handle handle) : doc_(std::move(doc)), owner_(owner), handle_(handle) {}

protected:
    Entity& Get() const {
        if (doc_->closed) throw HostError("図面が閉じられています.");
        Entity* e = doc_->FindEntity(owner_, handle_, &hint_);
        if (!e) throw HostError("図形 " + host::HandleText(handle_) + " は削除されています.");
        return *e;
    }
    // The entity about to be changed (the change is recorded for undo first).
    Entity& Change() {
        // Checked before WillChange so that a closed drawing or an erased entity throws without
        // recording a change. The record is then looked up again for the return value, so nothing
        // relies on a reference obtained before WillChange ran.
        Get();
        doc_->WillChange();
        return Get();
    }
    template <class G>
    const G& Geom() const {
        // The wrapper class must match the alternative held in geom. On a mismatch std::get throws
        // std::bad_variant_access, which is not a HostError.
        return std::get<G>(Get().geom);
    }
    // The undo record is made before the reference is handed out, so callers may write through it
    // directly but must validate their input first.
    template <class G>
    G& ChangeGeom() {
        return std::get<G>(Change().geom);
    }

    // Shared ownership keeps the document object alive while a reference exists, which is what
    // lets Get test the closed flag after the drawing was closed.
    DocumentPtr doc_;
    Handle owner_, handle_;
    // Get passes its address to FindEntity, so it carries state from one lookup to the next. It is
    // mutable because Get is const.
    mutable std::size_t hint_ = 0;
};

template <class I>
class EntityRef : public I, protected EntityAccess {
public:
    using EntityAccess::EntityAccess;

    // Needs no lookup, so the handle can still be read after the entity is erased.
    std::string Handle() const override { return host::HandleText(handle_); }
    long long ObjectID() const override {
        Get();
        return static_cast<long long>(handle_);
    }
    std::string EntityName() const override { return EntityClassName(Get()); }
    void Delete() override {
        // Called only for its checks: deleting twice, or in a closed drawing, throws here.
        Get();
        doc_->EraseEntity(owner_, handle_);
    }
    // Changes nothing; it only throws if the entity can no longer be reached.
    void Update() override { Get(); }
    // Goes through Get, not Change, so switching the highlight is not recorded for undo.
    void Highlight(bool on) override { Get().highlight = on; }
    std::string Layer() const override { return Get().layer; }
    void SetLayer(const std::string& name) override {
        for (const auto& l : doc_->drawing().layers)
            if (SameName(l.name, name)) {
                // Stores the spelling of the layer table, not the caller's: with a layer "Walls",
                // SetLayer("WALLS") stores "Walls". An unknown name falls through to the throw
                // with the record untouched.
                Change().layer = l.name;
                return;
            }
        throw HostError("画層 " + name + " がありません.");
    }
    std::string Linetype() const override { return Get().linetype; }
    void SetLinetype(const std::string& name) override {
        for (const auto& l : doc_->drawing().linetypes)
            if (SameName(l.name, name)) {
                // As for layers, the table's spelling is stored. Only linetypes already in the
                // drawing are accepted; nothing is loaded from a file here.
                Change().linetype = l.name;
                return;
            }
        throw HostError("線種 " + name + " はロードされていません.");
    }
    int Color() const override { return Get().color; }
    void SetColor(int index) override {
        // Both ends of the range are accepted: 0 and 256 pass, -1 and 257 throw.
        if (index < 0 || index > 256) throw HostError("色番号 " + std::to_string(index) + " は使えません.");
        Change().color = index;
    }
};

class LineRef : public EntityRef<host::ILine> {
public:
    using EntityRef::EntityRef;
    TAcadPoint StartPoint() const override { return Geom<LineGeom>().start; }
    TAcadPoint EndPoint() const override { return Geom<LineGeom>().end; }
    TAcadPoint Normal() const override { return Get().normal; }
    double Thickness() const override { return Get().thickness; }
    void SetThickness(double t) override { Change().thickness = t; }
};

class CircleRef : public EntityRef<host::ICircle> {
public:
    using EntityRef::EntityRef;
    TAcadPoint Center() const override { return Geom<CircleGeom>().center; }
    double Radius() const override { return Geom<CircleGeom>().radius; }
    TAcadPoint Normal() const override { return Get().normal; }
    double Thickness() const override { return Get().thickness; }
};

class ArcRef : public EntityRef<host::IArc> {
public:
    using EntityRef::EntityRef;
    TAcadPoint Center() const override { return Geom<ArcGeom>().center; }
    double Radius() const override { return Geom<ArcGeom>().radius; }
    TAcadPoint Normal() const override { return Get().normal; }
    double Thickness() const override { return Get().thickness; }
    // The record holds degrees and this interface method returns radians, so a stored 90 comes
    // back as pi/2.
    double StartAngle() const override { return Geom<ArcGeom>().start_deg * kDegree; }
    double EndAngle() const override { return Geom<ArcGeom>().end_deg * kDegree; }
    // Returned as stored, which spares callers the rounding of a trip through radians and back.
    double StartDegrees() const override { return Geom<ArcGeom>().start_deg; }
    double EndDegrees() const override { return Geom<ArcGeom>().end_deg; }
};

class EllipseRef : public EntityRef<host::IEllipse> {
public:
    using EntityRef::EntityRef;
    TAcadPoint Center() const override { return Geom<EllipseGeom>().center; }
    TAcadPoint MajorAxis() const override { return Geom<EllipseGeom>().major_axis; }
    double RadiusRatio() const override { return Geom<EllipseGeom>().ratio; }
    // Passed on without the kDegree factor that ArcRef applies, because the ellipse record holds
    // parameters, not degrees.
    double StartAngle() const override { return Geom<EllipseGeom>().start_param; }
    double EndAngle() const override { return Geom<EllipseGeom>().end_param; }
    TAcadPoint Normal() const override { return Get().normal; }
};

class PolylineRef : public EntityRef<host::IPolyline> {
public:
    using EntityRef::EntityRef;

    std::vector<double> Coordinates() const override {
        const Entity& e = Get();
        const auto& g = std::get<PolylineGeom>(e.geom);
        std::vector<double> out;
        for (const auto& v : g.vertices) {
            out.push_back(static_cast<double>(v.pt.x));
            out.push_back(static_cast<double>(v.pt.y));
            if (e.kind == EntityKind::Polyline2D) out.push_back(g.elevation);
            if (e.kind == EntityKind::Polyline3D) out.push_back(static_cast<double>(v.pt.z));
        }
        return out;
    }
    TAcadPoint Coordinate(int i) const override {
        const Entity& e = Get();
        const auto& g = std::get<PolylineGeom>(e.geom);
        const PolyVertex& v = Vertex(g, i);
        if (e.kind == EntityKind::Polyline3D) return v.pt;
        return {v.pt.x, v.pt.y, g.elevation};
    }
    bool Closed() const override { return Geom<PolylineGeom>().closed; }
    void SetClosed(bool closed) override { ChangeGeom<PolylineGeom>().closed = closed; }
    TAcadPoint Normal() const override { return Planar().normal; }
    double Thickness() const override { return Planar().thickness; }
    void SetThickness(double t) override {
        Planar();
        Change().thickness = t;
    }
    double Elevation() const override { return std::get<PolylineGeom>(Planar().geom).elevation; }
    void SetElevation(double z) override {
        Planar();
        ChangeGeom<PolylineGeom>().elevation = z;
    }
    double GetBulge(int i) const override { return Vertex(std::get<PolylineGeom>(Planar().geom), i).bulge; }
    void SetBulge(int i, double b) override {
        Vertex(std::get<PolylineGeom>(Planar().geom), i);
        ChangeGeom<PolylineGeom>().vertices[i].bulge = b;
    }
    double Area() const override {
        const Entity& e = Get();
        PolylineGeom g = std::get<PolylineGeom>(e.geom);
        if (e.kind == EntityKind::Polyline3D)
            for (auto& v : g.vertices) v.bulge = 0;
        return PolylineArea(g);
    }

private:
    // Indices start at 0: with four vertices, 0 to 3 pass while -1 and 4 throw. The result refers
    // into g, so g has to outlive it.
    static const PolyVertex& Vertex(const PolylineGeom& g, int i) {
        if (i < 0 || i >= static_cast<int>(g.vertices.size()))
            throw HostError("頂点番号 " + std::to_string(i) + " は範囲外です.");
        return g.vertices[i];
    }
    // Gate for the properties that a 3D polyline lacks; it returns the record so that getters can
    // read from it directly.
    const Entity& Planar() const {
        const Entity& e = Get();
        if (e.kind == EntityKind::Polyline3D) throw HostError("3D ポリラインにはこの属性がありません.");
        return e;
    }
};

class TextRef : public EntityRef<host::IText> {
public:
    using EntityRef::EntityRef;
    std::string TextString() const override { return Geom<TextGeom>().text; }
    void SetTextString(const std::string& t) override { ChangeGeom<TextGeom>().text = t; }
    TAcadPoint InsertionPoint() const override { return Geom<TextGeom>().insertion; }
    void SetInsertionPoint(TAcadPoint p) override { ChangeGeom<TextGeom>().insertion = Rounded(p); }
    double Height() const override { return Geom<TextGeom>().height; }
    void SetHeight(double h) override {
        // Written as a negated comparison so that NaN is refused too; h <= 0 would let it through.
        if (!(h > 0)) throw HostError("文字の高さは正の値にしてください.");
        ChangeGeom<TextGeom>().height = h;
    }
    double Rotation() const override { return Geom<TextGeom>().rotation_deg * kDegree; }
    // Radians come in and degrees are stored, so pi/2 becomes 90. The angle is not reduced to one
    // turn.
    void SetRotation(double r) override { ChangeGeom<TextGeom>().rotation_deg = r / kDegree; }
    double ScaleFactor() const override { return Geom<TextGeom>().width_factor; }
    void SetScaleFactor(double f) override {
        if (!(f > 0)) throw HostError("幅係数は正の値にしてください.");
        ChangeGeom<TextGeom>().width_factor = f;
    }
    int HorizontalAlignment() const override { return Geom<TextGeom>().halign; }
    void SetHorizontalAlignment(int a) override {
        if (a < 0 || a > 5) throw HostError("文字の水平位置合わせ " + std::to_string(a) + " は使えません.");
        // The other alignment is passed on unchanged, since Align has to see both to tell whether
        // the text leaves the default.
        Align(a, Geom<TextGeom>().valign);
    }
    int VerticalAlignment() const override { return Geom<TextGeom>().valign; }
    void SetVerticalAlignment(int a) override {
        if (a < 0 || a > 3) throw HostError("文字の垂直位置合わせ " + std::to_string(a) + " は使えません.");
        Align(Geom<TextGeom>().halign, a);
    }
    TAcadPoint TextAlignmentPoint() const override { return Geom<TextGeom>().alignment; }
    void SetTextAlignmentPoint(TAcadPoint p) override { ChangeGeom<TextGeom>().alignment = Rounded(p); }

private:
    // The old alignments are tested before they are overwritten. Text inserted at (5,5) and set to
    // halign 1 gets (5,5) as its alignment point; a later change from 1 to 2 keeps whatever point
    // is set by then. Returning to 0,0 leaves the alignment point alone, but leaving the default
    // again replaces it with the insertion point.
    void Align(int h, int v) {
        TextGeom& g = ChangeGeom<TextGeom>();
        // Leaving the left-baseline default anchors the text where it stands.
        if (g.halign == 0 && g.valign == 0 && (h != 0 || v != 0)) g.alignment = g.insertion;
        g.halign = h;
        g.valign = v;
    }
};

class BlockReferenceRef : public EntityRef<host::IBlockReference> {
public:
    using EntityRef::EntityRef;
    std::string Name() const override { return Geom<InsertGeom>().block; }
    TAcadPoint InsertionPoint() const override { return Geom<InsertGeom>().insertion; }
    TAcadPoint ScaleFactors() const override { return Geom<InsertGeom>().scale; }
    double Rotation() const override { return Geom<InsertGeom>().rotation_deg * kDegree; }
    std::vector<Ref<host::IEntity>> Explode() override {
        // The parts are complete before the undo group opens, so an error from Get or
        // ExplodeInsert leaves no group open. The block reference itself is not erased here.
        std::vector<Entity> parts = ExplodeInsert(doc_->drawing(), Get());
        // One undo step for all the parts.
        doc_->StartUndoGroup();
        std::vector<Ref<host::IEntity>> out;
        for (Entity& part : parts) {
            // The cad:: qualifier is needed because the member function Handle hides the type of
            // that name inside this class. The parts join the same owner as the block reference.
            const cad::Handle h = doc_->AddEntityAsIs(owner_, std::move(part));
            out.push_back(MakeEntityRef(doc_, owner_, h));
        }
        doc_->EndUndoGroup();
        return out;
    }
};

class FaceRef : public EntityRef<host::IFace3D> {
public:
    using EntityRef::EntityRef;
    TAcadPoint Coordinate(int i) const override {
        // A face has four corners, numbered 0 to 3.
        if (i < 0 || i > 3) throw HostError("頂点番号 " + std::to_string(i) + " は範囲外です.");
        return Geom<FaceGeom>().corners[i];
    }
};

class PointRef : public EntityRef<host::IPointEntity> {
public:
    using EntityRef::EntityRef;
    TAcadPoint Coordinates() const override { return Geom<PointGeom>().pt; }
};

// For entities without an interface of their own: only the common properties, such as layer and
// color, are available.
class OtherRef : public EntityRef<host::IEntity> {
public:
    using EntityRef::EntityRef;
};

}  // namespace

// The class is chosen from the kind at the time of the call and stays fixed for the life of the
// reference. An entity that cannot be found throws instead of giving a null reference.
Ref<host::IEntity> MakeEntityRef(const DocumentPtr& doc, Handle owner, Handle handle) {
    const Entity* e = doc->FindEntity(owner, handle);
    if (!e) throw HostError("図形 " + host::HandleText(handle) + " は削除されています.");
    switch (e->kind) {
        case EntityKind::Line: return std::make_shared<LineRef>(doc, owner, handle);
        case EntityKind::Circle: return std::make_shared<CircleRef>(doc, owner, handle);
        case EntityKind::Arc: return std::make_shared<ArcRef>(doc, owner, handle);
        case EntityKind::Ellipse: return std::make_shared<EllipseRef>(doc, owner, handle);
        case EntityKind::LwPolyline:
        case EntityKind::Polyline2D:
        // One class serves all three polyline kinds and tests the kind again on each call where
        // they differ.
        case EntityKind::Polyline3D: return std::make_shared<PolylineRef>(doc, owner, handle);
        case EntityKind::Text: return std::make_shared<TextRef>(doc, owner, handle);
        case EntityKind::Insert: return std::make_shared<BlockReferenceRef>(doc, owner, handle);
        case EntityKind::Face3D: return std::make_shared<FaceRef>(doc, owner, handle);
        case EntityKind::Point: return std::make_shared<PointRef>(doc, owner, handle);
        case EntityKind::Other: return std::make_shared<OtherRef>(doc, owner, handle);
    }
    // Reached only by a kind without a case above; the caller then gets an empty reference.
    return nullptr;
}

}  // namespace velsorn::cad
