// Handlers of the tab "日影規制": the site and its edges, and the shadow regulation check run on
// the held building and drawn into the active drawing.
#include <cmath>

#include "app/window/diagram_record.h"
#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "core/app_title.h"
#include "core/site_parameters.h"
#include "regulation/shadow_check_drawing.h"
#include "sun/equal_time_diagram.h"

namespace velsorn {
namespace {

// Carries the shadow regulation check from the tab's fields to a drawn result. TakeSite reads the
// outline afresh before an edge is changed or a run starts and leaves it in KiseiSite, which the
// edge handlers alter and KiseiRunClick copies into its inputs. Picking an edge only finds its
// number, then goes on through the handler that serves a typed one. A run refuses bad input first,
// then computes, draws, and last of all keeps its inputs and outcome in the form.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// Projects p onto the edge and clamps the foot to its ends, so a point past a corner is measured
// to that corner: for the edge (0,0)-(10,0) and p (13,4), t is 1.3, clamped to 1, and the distance
// is 5. An edge of no length takes t = 0, the distance to its start.
double DistanceToEdge(const Site& site, int k, TAcadPoint p) {
    const TAcadPoint a = site.EdgeStart(k), b = site.EdgeEnd(k);
    const long double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    long double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::fmin(1.0L, std::fmax(0.0L, t));
    return static_cast<double>(std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
}

}  // namespace

// The site outline of the layer named on the tab, with the edges the tab set for that outline or,
// failing that, those kept in the drawing; a message box says why there is none.
static bool TakeSite(TForm1& f, host::IDocument& doc) {
    // Filled locally, so a failed read leaves the KiseiSite of the last good one as it was.
    Site site;
    if (const std::string e = ReadSiteFromLayer(doc, f.KiseiSiteLayer.text, site); !e.empty()) {
        f.ui().MessageBox("Form1", kApplicationTitle, e);
        return false;
    }
    // Edges belong to vertices by position, so the tab's settings carry over only if layer, count
    // and every coordinate match exactly; one moved corner falls back to the drawing's. The sizes
    // are compared first because std::equal reads as many vertices from the second list as the
    // first one has.
    if (f.KiseiSite.layer == site.layer && f.KiseiSite.vertices.size() == site.vertices.size() &&
        std::equal(site.vertices.begin(), site.vertices.end(), f.KiseiSite.vertices.begin(),
                   [](const TAcadPoint& a, const TAcadPoint& b) { return a.x == b.x && a.y == b.y; }))
        site.edges = f.KiseiSite.edges;
    else RecallSiteEdges(doc, site);
    f.KiseiSite = site;
    f.KiseiEdges.caption =
        SiteEdgeListing(site, f.Conditions(ReadSiteParameters(f.ReadSiteInputs())).TrueNorthRadians());
    return true;
}

void TForm1::KiseiReadSiteClick() {
    if (!host::IsHostRunning(Host)) return;
    try {
        TakeSite(*this, *host::ConnectToHost(Host)->ActiveDocument());
    } catch (const host::HostError& e) {
        if (!e.quiet()) ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
}

void TForm1::KiseiSetEdgeClick() {
    if (!host::IsHostRunning(Host)) return;
    try {
        host::Ref<host::IDocument> doc = host::ConnectToHost(Host)->ActiveDocument();
        if (!TakeSite(*this, *doc)) return;
        const int kind = KiseiEdgeKind.index;
        double edge = 0;
        std::string error;
        // The first item, or no selection, resets the edge to a default SiteEdge. Other items are
        // cast straight to SiteEdgeKind, so the order of the list must follow the enum's values.
        if (kind <= 0) {
            if (!ParseNumber(KiseiEdgeNumber.text, edge) || edge != std::floor(edge) || edge < 1 ||
                edge > KiseiSite.EdgeCount())
                error =
                    "辺 " + KiseiEdgeNumber.text + " はありません (1～" + std::to_string(KiseiSite.EdgeCount()) + ").";
            else KiseiSite.edges[static_cast<std::size_t>(edge) - 1] = SiteEdge{};
        } else {
            // Number and width are joined into one option text, "2" and "6" giving "2:6", the form
            // the sky check's road items also take.
            error = ApplySiteEdgeOption(static_cast<SiteEdgeKind>(kind),
                                        KiseiEdgeNumber.text + ":" + KiseiEdgeWidth.text, KiseiSite);
        }
        if (!error.empty()) {
            ui().MessageBox("Form1", kApplicationTitle, error);
            return;
        }
        // The undo mark must be closed on failure too, hence the catch that ends it and passes the
        // error on to the outer handler.
        doc->StartUndoMark();
        try {
            StoreSiteEdges(*doc, KiseiSite);
        } catch (...) {
            doc->EndUndoMark();
            throw;
        }
        doc->EndUndoMark();
        KiseiEdges.caption =
            SiteEdgeListing(KiseiSite, Conditions(ReadSiteParameters(ReadSiteInputs())).TrueNorthRadians());
    } catch (const host::HostError& e) {
        if (!e.quiet()) ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
}

void TForm1::KiseiPickEdgeClick() {
    if (!host::IsHostRunning(Host)) return;
    try {
        std::shared_ptr<host::IApplication> app = host::ConnectToHost(Host);
        host::Ref<host::IDocument> doc = app->ActiveDocument();
        if (!TakeSite(*this, *doc)) return;
        host::BringHostToFront(*app);
        MinimiseMainWindow(*this);
        TAcadPoint p;
        // The window has to come back however the pick ends, a cancelled one included; the outer
        // catch then stays silent about a cancel.
        try {
            p = doc->Utility()->GetPoint(std::nullopt, "敷地の辺を指示 : ");
        } catch (...) {
            RestoreMainWindow(*this);
            throw;
        }
        RestoreMainWindow(*this);
        // Edges count from 1, and the strict comparison leaves a tie with the lower number, as for
        // a point picked exactly on a shared corner.
        int nearest = 1;
        for (int k = 2; k <= KiseiSite.EdgeCount(); ++k)
            if (DistanceToEdge(KiseiSite, k, p) < DistanceToEdge(KiseiSite, nearest, p)) nearest = k;
        KiseiEdgeNumber.text = std::to_string(nearest);
    } catch (const host::HostError& e) {
        if (!e.cancelled() && !e.quiet()) ui().MessageBox("Form1", kApplicationTitle, e.what());
        return;
    }
    // Reads the site again and applies the kind and width now on the tab to the picked number.
    KiseiSetEdgeClick();
}

void TForm1::KiseiRunClick() {
    if (!host::IsHostRunning(Host)) return;
    if (BuildingEdges.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, kNoBuildingMessage);
        return;
    }
    const auto refuse = [this](const std::string& text) { ui().MessageBox("Form1", kApplicationTitle, text); };
    try {
        std::shared_ptr<host::IApplication> app = host::ConnectToHost(Host);
        host::Ref<host::IDocument> doc = app->ActiveDocument();
        const SiteInputs inputs = ReadSiteInputs();
        const SiteParameters site = ReadSiteParameters(inputs);
        if (const std::string bad =
                InvalidFieldsMessage(site, inputs, {"Edit3", "Edit5", "Edit23", "Edit12", "Edit38"});
            !bad.empty())
            return refuse(bad);
        ShadowCheckInputs in;
        in.site = Conditions(site);
        in.hokkaido = KiseiHokkaido.checked;
        // Items 0 to 2 are classes 1 to 3 with their prescribed limits; any other index takes the
        // typed times, "4,2.5" giving t1 = 4 and t2 = 2.5.
        if (KiseiClass.index >= 0 && KiseiClass.index < 3) {
            in.shadow_class = KiseiClass.index + 1;
            ShadowLimitsOfClass(in.shadow_class, in.hokkaido, in.limits);
        } else {
            const std::size_t comma = KiseiTimes.text.find(',');
            if (comma == std::string::npos || !ParseNumber(KiseiTimes.text.substr(0, comma), in.limits.t1) ||
                !ParseNumber(KiseiTimes.text.substr(comma + 1), in.limits.t2))
                return refuse("規制時間は t1,t2 の形で指定して下さい (例: 4,2.5).");
        }
        double plane = 0;
        // Written as !(plane >= 0) so that a NaN is refused as well. The height is typed in metres
        // and held in millimetres: 4 becomes 4000.
        if (!ParseNumber(KiseiPlane.text, plane) || !(plane >= 0) || plane > 100)
            return refuse("測定面の高さは 0～100 m で指定して下さい.");
        in.site.plane_height = plane * 1000;
        if (!ParseNumber(KiseiGround.text, in.ground_difference_m)) return refuse("高低差は数値で指定して下さい.");
        if (!TakeSite(*this, *doc)) return;
        in.lot = KiseiSite;
        in.BuildingEdges = &BuildingEdges;
        if (const std::string e = CheckShadowInputs(in); !e.empty()) return refuse(e);

        // Disabled only after the last refusal, so none of the early returns above has to enable
        // it again.
        KiseiRun.enabled = false;
        BeginRun("日影規制", {"範囲", "時刻ごとの集計"});
        const ShadowCheckResult result = RunShadowCheck(in, ShadowGrid(), Feedback());
        int drawn = 0;
        {
            // The recording lasts just for this block and is closed before EndRun reports the
            // count.
            const RecordingDiagram recording(doc, RecordOfShadowCheck(*this, in, result));
            drawn = DrawShadowCheck(*app, in, result, in.site.text_height);
        }
        EndRun(drawn, false, "図形");
        KiseiRun.enabled = true;
        // The pointer is borrowed for the run only; it is cleared before the inputs are kept, as
        // BuildingEdges may change afterwards.
        in.BuildingEdges = nullptr;
        KiseiInputs = in;
        KiseiOutcome = result;
        KiseiChecked = true;
        KiseiDrawing = doc->Name();
        KiseiResult.caption = Joined(ShadowCheckSummary(result));
    } catch (const host::HostError& e) {
        KiseiRun.enabled = true;
        EndRun(-1, true);
        if (!e.quiet()) refuse(e.what());
    }
}

}  // namespace velsorn
