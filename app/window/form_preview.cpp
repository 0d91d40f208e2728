// Handlers of the building preview: drawing it into Image2, turning the view, refitting, and
// putting the shown picture into the drawing as a block the user places.
#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "app/window/preview.h"
#include "core/app_title.h"

namespace velsorn {
namespace {

constexpr const char* kPreviewBlockPrefix = "SORN_";

int KindColourIndex(int kind) {
    switch (kind) {
        case kPreviewFootprint: return 9;
        case kPreviewVertical: return 8;
        default: return 1;
    }
}

// One view-angle step of 5 degrees, wrapping through 360 and 0.
void Turn(int& degrees, bool next) {
    if (next) degrees = degrees >= 360 ? 0 : degrees + 5;
    else degrees = degrees <= 0 ? 360 : degrees - 5;
}

// The projected picture as a result block, placed by the user in one undo step.
void OutputPreview(TForm1& f, const PreviewProjection& projection) {
    std::shared_ptr<host::IApplication> app = host::ConnectToHost(f.Host);
    host::BringHostToFront(*app);
    host::Ref<host::IDocument> doc = app->ActiveDocument();
    doc->StartUndoMark();
    try {
        host::Ref<host::IBlock> block = host::AddNumberedBlock(*app, kPreviewBlockPrefix);
        for (const ProjectedLine& line : projection.lines) {
            auto added = block->AddLine({line.x1 - projection.minX, line.y1 - projection.minY, 0},
                                        {line.x2 - projection.minX, line.y2 - projection.minY, 0});
            added->SetColor(KindColourIndex(line.kind));
        }
        host::PlaceBlockInteractively(*app, *doc, *block, "建物の投影図", host::kInsertTail, MainWindowHooks(f));
    } catch (...) {
        // Close the step so that later work in the drawing is not swallowed by it.
        try {
            doc->EndUndoMark();
        } catch (const host::HostError&) {
        }
        throw;
    }
    doc->EndUndoMark();
}

}  // namespace

void TForm1::DrawWaku3D(bool makeDxf) {
    if (!PreviewShown && !makeDxf) return;
    const std::vector<TLineEnt> list = PreviewList(BuildingEdges, CheckBox1.enabled && CheckBox1.checked);
    if (list.empty()) return;
    const PreviewProjection projection = ProjectPreview(list, GB_Draw3dHdeg, GB_Draw3dVdeg);

    GB_xcen = (projection.minX + projection.maxX) / 2;
    GB_ycen = (projection.minY + projection.maxY) / 2;
    if (GB_cvsc == 0) GB_cvsc = FitScale(projection, Image2.width);
    // A picture without extent (a point, or a vertical line seen level) is drawn at one unit
    // per pixel, at the centre; the scale stays unset so that the next view fits itself.
    const double scale = GB_cvsc > 0 ? GB_cvsc : 1.0;
    PaintPreview(Image2, projection, scale, GB_xcen, GB_ycen);

    if (!makeDxf || !host::IsHostRunning(Host)) return;
    try {
        OutputPreview(*this, projection);
    } catch (const host::HostError& e) {
        if (!e.quiet() && !e.cancelled()) ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
    RestoreMainWindow(*this);
}

void TForm1::UpDown3Click(bool next) {
    Turn(GB_Draw3dHdeg, next);
    if (!BuildingEdges.empty()) DrawWaku3D(false);
}

void TForm1::UpDown4Click(bool next) {
    Turn(GB_Draw3dVdeg, next);
    if (!BuildingEdges.empty()) DrawWaku3D(false);
}

void TForm1::CheckBox1Click() {
    GB_cvsc = 0;
    if (!BuildingEdges.empty()) DrawWaku3D(false);
}

void TForm1::SpeedButton2Click() {
    if (!BuildingEdges.empty()) DrawWaku3D(true);
}

}  // namespace velsorn
