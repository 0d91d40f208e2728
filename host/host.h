// The operations the system calls on its CAD program: application, document, database, utility,
// collections, selection sets and entities. Every failing call throws HostError. Points are
// TAcadPoint holding values the host keeps as 64-bit reals.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/point.h"
#include "host/host_error.h"

namespace velsorn::host {

class IEntity;
class ILine;
class ICircle;
class IArc;
class IEllipse;
class IPolyline;
class IText;
class IBlockReference;
class IFace3D;
class IPointEntity;

template <class T>
using Ref = std::shared_ptr<T>;

// A system variable's value: integers, reals, texts and points.
using VariableValue = std::variant<int, double, std::string, TAcadPoint>;

// One condition of a selection filter: group code and value; group 0 takes a comma list of
// entity types ("CIRCLE,TEXT"), group 8 of layer names.
struct FilterItem {
    int code = 0;
    std::string value;
};
using SelectionFilter = std::vector<FilterItem>;

enum class SelectMode { Window = 0, Crossing = 1, Previous = 3, Last = 4, All = 5 };

class IEntity {
public:
    virtual ~IEntity() = default;
    virtual std::string Handle() const = 0;
    virtual long long ObjectID() const = 0;
    virtual std::string EntityName() const = 0;  // "AcDbLine" ...
    virtual void Delete() = 0;
    virtual void Update() = 0;
    virtual void Highlight(bool on) = 0;
    virtual std::string Layer() const = 0;
    virtual void SetLayer(const std::string& name) = 0;
    virtual std::string Linetype() const = 0;
    virtual void SetLinetype(const std::string& name) = 0;
    virtual int Color() const = 0;  // colour index; 256 by layer, 0 by block
    virtual void SetColor(int index) = 0;
};

// The kind behind an entity, or HostError when it is of another kind.
template <class T>
T& As(IEntity& entity) {
    if (auto* p = dynamic_cast<T*>(&entity)) return *p;
    throw HostError("図形の種類が違います: " + entity.EntityName());
}

class ILine : public virtual IEntity {
public:
    virtual TAcadPoint StartPoint() const = 0;
    virtual TAcadPoint EndPoint() const = 0;
    virtual TAcadPoint Normal() const = 0;
    virtual double Thickness() const = 0;
    virtual void SetThickness(double t) = 0;
};

class ICircle : public virtual IEntity {
public:
    virtual TAcadPoint Center() const = 0;
    virtual double Radius() const = 0;
    virtual TAcadPoint Normal() const = 0;
    virtual double Thickness() const = 0;
};

class IArc : public virtual IEntity {
public:
    virtual TAcadPoint Center() const = 0;
    virtual double Radius() const = 0;
    virtual TAcadPoint Normal() const = 0;
    virtual double Thickness() const = 0;
    virtual double StartAngle() const = 0;  // radians
    virtual double EndAngle() const = 0;
    // The same angles in degrees as the drawing holds them: readers that keep degrees take these,
    // so an arc's angles never pass through radians and back (which changes their last digit).
    virtual double StartDegrees() const = 0;
    virtual double EndDegrees() const = 0;
};

class IEllipse : public virtual IEntity {
public:
    virtual TAcadPoint Center() const = 0;
    virtual TAcadPoint MajorAxis() const = 0;  // relative to the centre
    virtual double RadiusRatio() const = 0;
    virtual double StartAngle() const = 0;  // radians (parameters)
    virtual double EndAngle() const = 0;
    virtual TAcadPoint Normal() const = 0;
};

// Light-weight, 2-D and 3-D polylines. Coordinates are x, y per vertex for light-weight
// polylines and x, y, z otherwise. Normal, thickness, elevation and bulges do not exist for
// 3-D polylines and throw there.
class IPolyline : public virtual IEntity {
public:
    virtual std::vector<double> Coordinates() const = 0;
    virtual TAcadPoint Coordinate(int index) const = 0;
    virtual bool Closed() const = 0;
    virtual void SetClosed(bool closed) = 0;
    virtual TAcadPoint Normal() const = 0;
    virtual double Thickness() const = 0;
    virtual void SetThickness(double t) = 0;
    virtual double Elevation() const = 0;
    virtual void SetElevation(double z) = 0;
    virtual double GetBulge(int index) const = 0;
    virtual void SetBulge(int index, double bulge) = 0;
    virtual double Area() const = 0;  // of the plan outline, closed or not, bulges included
};

// Alignments as in the exchange format: horizontal 0 left, 1 centre, 2 right, 3 aligned,
// 4 middle, 5 fit; vertical 0 baseline, 1 bottom, 2 middle, 3 top.
class IText : public virtual IEntity {
public:
    virtual std::string TextString() const = 0;
    virtual void SetTextString(const std::string& text) = 0;
    virtual TAcadPoint InsertionPoint() const = 0;
    virtual void SetInsertionPoint(TAcadPoint p) = 0;
    virtual double Height() const = 0;
    virtual void SetHeight(double h) = 0;
    virtual double Rotation() const = 0;  // radians
    virtual void SetRotation(double radians) = 0;
    virtual double ScaleFactor() const = 0;  // width factor
    virtual void SetScaleFactor(double f) = 0;
    virtual int HorizontalAlignment() const = 0;
    virtual void SetHorizontalAlignment(int a) = 0;
    virtual int VerticalAlignment() const = 0;
    virtual void SetVerticalAlignment(int a) = 0;
    virtual TAcadPoint TextAlignmentPoint() const = 0;
    virtual void SetTextAlignmentPoint(TAcadPoint p) = 0;
};

class IBlockReference : public virtual IEntity {
public:
    virtual std::string Name() const = 0;
    virtual TAcadPoint InsertionPoint() const = 0;
    virtual TAcadPoint ScaleFactors() const = 0;
    virtual double Rotation() const = 0;  // radians
    // The parts, placed as the reference shows them, become entities of the reference's space;
    // the reference itself stays.
    virtual std::vector<Ref<IEntity>> Explode() = 0;
};

class IFace3D : public virtual IEntity {
public:
    virtual TAcadPoint Coordinate(int index) const = 0;  // 0 ... 3
};

class IPointEntity : public virtual IEntity {
public:
    virtual TAcadPoint Coordinates() const = 0;
};

// A block definition, or model space: both hold entities and take new ones.
class IBlock {
public:
    virtual ~IBlock() = default;
    virtual std::string Name() const = 0;
    virtual TAcadPoint Origin() const = 0;
    virtual int Count() const = 0;
    virtual Ref<IEntity> Item(int index) const = 0;

    virtual Ref<ILine> AddLine(TAcadPoint start, TAcadPoint end) = 0;
    virtual Ref<ICircle> AddCircle(TAcadPoint center, double radius) = 0;
    virtual Ref<IArc> AddArc(TAcadPoint center, double radius, double start, double end) = 0;
    virtual Ref<IEllipse> AddEllipse(TAcadPoint center, TAcadPoint major_axis, double ratio) = 0;
    // x, y pairs
    virtual Ref<IPolyline> AddLightWeightPolyline(const std::vector<double>& xy) = 0;
    // x, y, z triples; the 2-D polyline takes its elevation from the first vertex's z
    virtual Ref<IPolyline> AddPolyline(const std::vector<double>& xyz) = 0;
    virtual Ref<IPolyline> Add3DPoly(const std::vector<double>& xyz) = 0;
    virtual Ref<IText> AddText(const std::string& text, TAcadPoint insertion, double height) = 0;
    virtual Ref<IFace3D> Add3DFace(TAcadPoint p1, TAcadPoint p2, TAcadPoint p3, TAcadPoint p4) = 0;
    virtual Ref<IPointEntity> AddPoint(TAcadPoint p) = 0;
    virtual Ref<IBlockReference> InsertBlock(TAcadPoint at, const std::string& name, double xscale, double yscale,
                                             double zscale, double rotation) = 0;
    // Deletes a block definition; model space and referenced blocks cannot be deleted.
    virtual void Delete() = 0;
};

class IBlocks {
public:
    virtual ~IBlocks() = default;
    virtual int Count() const = 0;
    virtual Ref<IBlock> Item(int index) const = 0;
    virtual Ref<IBlock> Item(const std::string& name) const = 0;
    virtual Ref<IBlock> Add(TAcadPoint base, const std::string& name) = 0;
};

class ILayer {
public:
    virtual ~ILayer() = default;
    virtual std::string Name() const = 0;
    virtual int Color() const = 0;
    virtual void SetColor(int index) = 0;
    virtual std::string Linetype() const = 0;
    virtual void SetLinetype(const std::string& name) = 0;
};

class ILayers {
public:
    virtual ~ILayers() = default;
    virtual int Count() const = 0;
    virtual Ref<ILayer> Item(int index) const = 0;
    // Adds the layer; an existing name gives the existing layer with its properties.
    virtual Ref<ILayer> Add(const std::string& name) = 0;
};

class ILinetype {
public:
    virtual ~ILinetype() = default;
    virtual std::string Name() const = 0;
    virtual std::string Description() const = 0;
};

class ILinetypes {
public:
    virtual ~ILinetypes() = default;
    virtual int Count() const = 0;
    virtual Ref<ILinetype> Item(int index) const = 0;
    // Loads the named linetype from a linetype file; a name already loaded is an error.
    virtual void Load(const std::string& name, const std::string& file) = 0;
};

class ISelectionSet {
public:
    virtual ~ISelectionSet() = default;
    virtual std::string Name() const = 0;
    virtual int Count() const = 0;
    virtual Ref<IEntity> Item(int index) const = 0;
    virtual void Clear() = 0;
    // Adds the entities of model space that the mode finds and the filter admits.
    virtual void Select(SelectMode mode, TAcadPoint p1, TAcadPoint p2, const SelectionFilter& filter = {}) = 0;
    virtual void SelectOnScreen(const SelectionFilter& filter = {}) = 0;
    virtual void Delete() = 0;  // the set only, not its entities
};

class ISelectionSets {
public:
    virtual ~ISelectionSets() = default;
    virtual int Count() const = 0;
    virtual Ref<ISelectionSet> Item(int index) const = 0;
    virtual Ref<ISelectionSet> Add(const std::string& name) = 0;  // a taken name is an error
};

struct PickedEntity {
    Ref<IEntity> entity;
    TAcadPoint point;
};

class IUtility {
public:
    virtual ~IUtility() = default;
    virtual void Prompt(const std::string& text) = 0;
    virtual TAcadPoint GetPoint(const std::optional<TAcadPoint>& base, const std::string& prompt) = 0;
    virtual double GetAngle(const std::optional<TAcadPoint>& base, const std::string& prompt) = 0;
    virtual PickedEntity GetEntity(const std::string& prompt) = 0;
};

class IDatabase {
public:
    virtual ~IDatabase() = default;
    virtual Ref<IBlocks> Blocks() = 0;
    virtual Ref<ILayers> Layers() = 0;
    virtual Ref<ILinetypes> Linetypes() = 0;
    virtual Ref<IBlock> ModelSpace() = 0;
};

// Extended data of an entity: (DXF group 1001 ... 1071, text) pairs, each application's part led
// by its 1001 name.
using ExtendedData = std::vector<std::pair<int, std::string>>;

class IDocument {
public:
    virtual ~IDocument() = default;
    // Extended data that every entity created from now on carries, until replaced (empty: none):
    // how a diagram keeps in the drawing the conditions it was computed with. A host that cannot
    // keep it ignores it.
    virtual void SetNewEntityData(ExtendedData data) { (void)data; }
    virtual std::string Name() const = 0;
    virtual Ref<IBlock> ModelSpace() = 0;
    virtual Ref<IDatabase> Database() = 0;
    virtual Ref<ISelectionSets> SelectionSets() = 0;
    virtual Ref<IUtility> Utility() = 0;
    // An unknown name is an error.
    virtual VariableValue GetVariable(const std::string& name) = 0;
    virtual void SetVariable(const std::string& name, const VariableValue& value) = 0;
    virtual void Regen(int which) = 0;
    // Everything between the two marks is one undo step.
    virtual void StartUndoMark() = 0;
    virtual void EndUndoMark() = 0;
};

class IApplication {
public:
    virtual ~IApplication() = default;
    virtual bool HasActiveDocument() const = 0;
    virtual Ref<IDocument> ActiveDocument() = 0;  // HostError when no drawing is open
    virtual void BringToFront() = 0;
    // Typed input for the command line of the active document. The command may still be
    // running when the call returns; CMDNAMES tells.
    virtual void SendCommand(const std::string& text) = 0;
};

// Reading a variable of an expected type; another type is an error.
int VariableInt(const VariableValue& v);
double VariableReal(const VariableValue& v);
std::string VariableText(const VariableValue& v);
TAcadPoint VariablePoint(const VariableValue& v);

// The handle text of a number and back; a text that is no handle gives 0.
std::string HandleText(unsigned long long handle);
unsigned long long ParseHandle(std::string_view text);

}  // namespace velsorn::host
