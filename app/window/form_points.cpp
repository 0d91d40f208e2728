// Handlers of the specific-point tab: taking points from the drawing into a point grid (shared
// with the measurement-point grid of the sky tab), the shadow times of the listed points, their
// stop, the table block, and the name correction.
#include <charconv>
#include <cmath>

#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "core/app_title.h"
#include "core/geometry.h"
#include "host/acquisition.h"
#include "host/point_picking.h"
#include "sun/shadow.h"

namespace velsorn {
namespace {

// Fills a point grid from the CAD drawing, computes when the listed points lie in shadow, and
// writes the results back as a text table. Picked or selected points gather in Outline.TempPoints,
// and TempPointsToSG moves them into StringGrid2 for specific points or StringGrid1 for
// measurement points. GetTokuteiJikan then computes StringGrid2 and keeps the step text and the
// record of its inputs, which DrawNiniText uses later for the table. DrawingActive is the shared
// stop flag: the run sets it, a stop click clears it, and the sampling callback reads it.
constexpr const char* kNoPointsMessage = "測定点データがありません．";
constexpr const char* kNoBuildingDataMessage = "建物データがありません．";
constexpr const char* kTableBlockPrefix = "SORN_";

// General number format with up to 15 significant digits, whatever the user's locale.
std::string GeneralNumber(long double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

// Rows whose x and y cells both hold text: the listed points.
bool HasPoint(const StringGrid& g, int r) { return !g.Cell(1, r).empty() && !g.Cell(2, r).empty(); }

bool AnyPoint(const StringGrid& g) {
    for (int r = g.row_count - 1; r >= 1; --r)
        if (HasPoint(g, r)) return true;
    return false;
}

// The buttons a shadow-time run locks while it lasts.
constexpr const char* kPointRunLocked[] = {"Button5",  "Button15", "Button6",  "Button2", "Button3",
                                           "Button17", "Button8",  "Button11", "Button9"};

// The caption set here is also state: Button23Click compares it with "再計算" to decide between
// starting and stopping, so both places must use the same text. Leaving the running state also
// enables Button15, the table button.
void SetRunning(TForm1& f, bool running) {
    for (const char* name : kPointRunLocked) {
        ControlRef ref = f.Find(name);
        if (auto* b = std::get_if<Button*>(&ref)) (*b)->enabled = !running;
    }
    f.Button7.enabled = running;
    f.Button23.caption = running ? "中止" : "再計算";
    if (!running) f.ProgressBar1.position = 0;
}

// The seconds of a step in minutes, as the table's footer names them ("30 秒", "3 秒").
std::string StepText(double minutes) {
    // Rounding to a thousandth of a second removes any binary remainder before the shortest form
    // is printed: 0.5 minutes gives 30 and "30 秒".
    const double seconds = minutes * 60;
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(seconds * 1000) / 1000);
    return std::string(buf, r.ptr) + " 秒";
}

// Measurement points go on to the sky factors of the sky tab when that part is present.
void AfterMeasurementPoints(TForm1& f) { f.RunHandler("Button9Click"); }

}  // namespace

// The sender's name picks the target: "Button21" fills StringGrid2 and computes shadow times,
// while any other name fills StringGrid1 and goes on to Button9Click.
void TForm1::Button21Click(const std::string& sender) {
    const bool specific = sender == "Button21";
    const std::string prompt = specific ? "特定点を指示 <Enter=終了> : " : "測定点を指示 <Enter=終了> : ";
    if (!host::IsHostRunning(Host)) return;
    try {
        std::shared_ptr<host::IApplication> app = host::ConnectToHost(Host);
        host::BringHostToFront(*app);
        host::Ref<host::IDocument> doc = app->ActiveDocument();
        doc->SetVariable("BLIPMODE", 1);
        Outline.TempPoints.clear();
        MinimiseMainWindow(*this);
        host::PickPointsContinuously(*doc, prompt, Outline.TempPoints);
        if (!Outline.TempPoints.empty()) TempPointsToSG(specific ? 1 : 0);
        doc->SetVariable("BLIPMODE", 0);
    } catch (const host::HostError& e) {
        // Only the steps round the picking can fail here; the picking itself ends quietly.
        if (!e.quiet() && !e.cancelled()) ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
    Outline.TempPoints.clear();
    RestoreMainWindow(*this);
    // Runs even when nothing was picked; the grid is then unchanged and its listed points are
    // computed again.
    if (specific) GetTokuteiJikan();
    else AfterMeasurementPoints(*this);
}

void TForm1::Button22Click(const std::string& sender) {
    Outline.ShowProgress = false;
    const bool specific = sender == "Button22";
    if (!host::IsHostRunning(Host)) return;
    host::Ref<host::ISelectionSet> set;
    bool taken = false;
    try {
        std::shared_ptr<host::IApplication> app = host::ConnectToHost(Host);
        host::BringHostToFront(*app);
        host::Ref<host::IDocument> doc = app->ActiveDocument();
        set = host::BuildingSelectionSet(*doc);
        MinimiseMainWindow(*this);
        doc->Utility()->Prompt("測定点の円、文字を選択して下さい.\r\n");
        // Group code 0 filters by entity type, and the comma lets either circles or single-line
        // texts through.
        set->SelectOnScreen({{0, "CIRCLE,TEXT"}});
        RestoreMainWindow(*this);
        if (set->Count() > 0) {
            Outline.TempPoints = host::MarkedPoints(*set);
            if (!Outline.TempPoints.empty()) {
                TempPointsToSG(specific ? 1 : 0);
                taken = true;
            }
        }
    } catch (const host::HostError&) {
        // A failed or cancelled selection ends the handler without a word, as picking does.
    }
    // The window comes back also when the selection failed while it was minimised.
    RestoreMainWindow(*this);
    // Unlike picking, a selection that yields no points ends here and starts no computation.
    if (!taken) return;
    if (specific) GetTokuteiJikan();
    else AfterMeasurementPoints(*this);
}

// Replaces the whole list of the chosen grid (0 is StringGrid1, anything else StringGrid2) with
// the points in Outline.TempPoints: coinciding points are marked, the rest sorted and numbered
// from 1, and the source list is emptied at the end.
void TForm1::TempPointsToSG(int sgno) {
    StringGrid& g = sgno != 0 ? StringGrid2 : StringGrid1;
    sg = &g;
    std::vector<TTempPoint>& pts = Outline.TempPoints;
    // The id serves as a drop mark in this method: 0 keeps a point, -1 leaves it out when the rows
    // are written. Clearing it first discards whatever value it arrived with.
    for (TTempPoint& p : pts) p.id = 0;
    // Of points that coincide, the last one stays.
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size(); ++j)
            if (SamePoint2D(pts[i].pt, pts[j].pt, 0.00001L)) {
                pts[i].id = -1;
                break;
            }
    // With no points the grid keeps its old rows, and pts[0] below is not read.
    if (pts.empty()) return;
    long double xmin = pts[0].pt.x, xmax = xmin, ymin = pts[0].pt.y, ymax = ymin;
    for (const TTempPoint& p : pts) {
        xmin = std::min(xmin, p.pt.x), xmax = std::max(xmax, p.pt.x);
        ymin = std::min(ymin, p.pt.y), ymax = std::max(ymax, p.pt.y);
    }
    // Points are ordered along the wider side of their extent: a spread of 10000 in x and 3000 in
    // y sorts by x. Equal spreads sort by y.
    const bool by_x = xmax - xmin > ymax - ymin;
    const auto key = [by_x](const TTempPoint& p) { return by_x ? p.pt.x : p.pt.y; };
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        for (std::size_t j = i + 1; j < pts.size(); ++j)
            if (key(pts[i]) > key(pts[j])) std::swap(pts[i], pts[j]);

    // Sized for the header and every point, dropped ones included, then trimmed after the loop:
    // five points with one dropped make 6 rows here and 5 at the end.
    g.SetRowCount(static_cast<int>(pts.size()) + 1);
    int n = 0;
    for (const TTempPoint& p : pts) {
        if (p.id < 0) continue;
        ++n;
        g.SetCell(0, n, std::to_string(n));
        // Picks land anywhere between drawing units; a thousandth of a unit is all they mean.
        g.SetCell(1, n, GeneralNumber(std::round(p.pt.x * 1000) / 1000));
        g.SetCell(2, n, GeneralNumber(std::round(p.pt.y * 1000) / 1000));
        // Column 4 takes the height in thousands of drawing units, so a z of 4000 is written as 4.
        // In StringGrid2 a run that passes its checks clears this column and puts a result there.
        g.SetCell(4, n, GeneralNumber(p.pt.z / 1000));
        g.SetCell(3, n, p.Name.empty() ? std::to_string(n) : p.Name);
        // Clears results left by the row's former point: columns 5 to 10 in a grid of at least 11
        // columns, otherwise 5 to 7.
        for (int c = 5; c <= (g.col_count >= 11 ? 10 : 7); ++c) g.SetCell(c, n, "");
    }
    g.SetRowCount(n + 1);
    pts.clear();
}

// Checks everything before it changes anything: fields, conditions, plane height and each listed
// point must pass before buttons are locked and old results cleared. It returns silently without
// building data, so Button23Click gives that message itself.
void TForm1::GetTokuteiJikan() {
    if (BuildingEdges.empty()) return;
    const SiteInputs inputs = ReadSiteInputs();
    SiteParameters site = ReadSiteParameters(inputs);
    const SiteConditions conditions = Conditions(site);
    std::string refused = InvalidFieldsMessage(site, inputs, kPointFields);
    if (refused.empty()) refused = CheckPointTimesConditions(conditions);
    if (refused.empty()) refused = PlaneAboveBuildingMessage(BuildingEdges, site.point_plane_m * 1000);
    if (!refused.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, refused);
        return;
    }
    StringGrid& g = StringGrid2;
    std::vector<int> rows;
    std::vector<PlanPoint> points;
    for (int r = 1; r < g.row_count; ++r) {
        if (!HasPoint(g, r)) continue;
        double x = 0, y = 0;
        // One unreadable coordinate refuses the whole run, and the message names its grid row.
        if (const std::string why = ReadListedPoint(g.Cell(1, r), g.Cell(2, r), x, y); !why.empty()) {
            ui().MessageBox("Form1", kApplicationTitle, "測定点 " + std::to_string(r) + " の" + why + "．");
            return;
        }
        // Rows without a point are skipped, so positions in points differ from grid rows. With
        // points in rows 1 and 3, rows holds {1, 3} and the second result goes back to row 3.
        rows.push_back(r);
        points.push_back({x, y});
    }
    TokuteiRecord = RecordOfForm(*this, DiagramKind::Points);
    // The sun as for every shadow run, on the plane of the specific points.
    site.plane_m = site.point_plane_m;
    PrepareSun(conditions, Sun);
    // As site.plane_m was just replaced, GB_takasa receives the height of the specific points'
    // plane.
    StoreReadings(site);
    // Must be set before the computation starts, because the callback below answers false as soon
    // as the flag is down.
    DrawingActive = true;
    SetRunning(*this, true);

    const double m = PointStepMinutes(RadioGroup3.index, CheckBox2.checked);
    const long double h = static_cast<long double>(site.point_plane_m) * 1000;
    const PointSamples samples = PlanPointSamples(site.start_hour, site.end_hour, m);
    ProgressBar1.max = samples.n;
    for (int r = 1; r < g.row_count; ++r)
        if (HasPoint(g, r))
            for (int c = 4; c <= 10; ++c) g.SetCell(c, r, "");

    // Processing messages lets a stop click arrive during the computation. The flag is read before
    // that, so a click handled in one call is answered with false in the next.
    const PointTimes times = ComputePointTimes(BuildingEdges, points, Sun, samples, h, [this](int k) {
        ProgressBar1.position = k;
        if (!DrawingActive) return false;
        ui().ProcessMessages();
        return true;
    });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::array<std::string, 7> cells = PointTimeCells(times, i);
        for (int c = 0; c < 7; ++c) g.SetCell(4 + c, rows[i], cells[c]);
    }
    // Kept so that the table names the step these times were computed with, even if the step
    // setting is changed afterwards.
    TokuteiStepText = StepText(m);
    TokuteiTimes = times;
    TokuteiRows = rows;
    SetRunning(*this, false);
}

// One button starts and stops: any caption other than "再計算" means a run is going on, and the click
// then just lowers the flag.
void TForm1::Button23Click() {
    if (Button23.caption != "再計算") {
        DrawingActive = false;
        return;
    }
    if (BuildingEdges.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, kNoBuildingDataMessage);
        return;
    }
    if (!AnyPoint(StringGrid2)) {
        ui().MessageBox("Form1", kApplicationTitle, kNoPointsMessage);
        return;
    }
    GetTokuteiJikan();
    Button15.enabled = true;
}

void TForm1::Button15Click() {
    if (BuildingEdges.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, kNoBuildingDataMessage);
        return;
    }
    if (!AnyPoint(StringGrid2)) {
        ui().MessageBox("Form1", kApplicationTitle, kNoPointsMessage);
        return;
    }
    if (host::IsHostRunning(Host)) DrawNiniText();
}

// Builds the table as a numbered block with a heading at y = 0 and one line per grid row below it,
// then lets the user place it.
void TForm1::DrawNiniText() {
    double H = 0;
    // Writing the test as !(H > 0) refuses a NaN as well as zero and negative heights.
    if (!ParseNumber(Edit38.text, H) || !(H > 0)) {
        ui().MessageBox("Form1", kApplicationTitle, "文字高さは 0 より大きい値を指定して下さい．");
        return;
    }
    // The table goes on the specific-point layer of the settings.
    const std::string layer = Edit32.text;
    StringGrid& g = StringGrid2;
    try {
        std::shared_ptr<host::IApplication> app = host::ConnectToHost(Host);
        host::BringHostToFront(*app);
        host::Ref<host::IDocument> doc = app->ActiveDocument();
        // Uses the record taken when the times were computed, not one made from the fields as they
        // stand now.
        const RecordingDiagram recording(doc, TokuteiRecord);
        doc->StartUndoMark();
        try {
            if (!layer.empty()) host::EnsureLayer(*app, layer);
            host::Ref<host::IBlock> block = host::AddNumberedBlock(*app, kTableBlockPrefix);
            const auto add = [&](const std::string& text, double y) {
                auto t = block->AddText(text, {0, y, 0}, H);
                t->SetScaleFactor(0.8);
                if (!layer.empty()) t->SetLayer(layer);
            };
            for (int r = 1; r < g.row_count; ++r) {
                // An empty name is filled with the row number in the grid too, so list and table
                // agree.
                if (g.Cell(3, r).empty()) g.SetCell(3, r, std::to_string(r));
                std::string line = g.Cell(3, r) + " " + g.Cell(4, r) + " [" + g.Cell(5, r) + "-" + g.Cell(6, r) + "] ";
                if (!g.Cell(7, r).empty()) line += " [" + g.Cell(7, r) + "-" + g.Cell(8, r) + "] ";
                if (!g.Cell(9, r).empty()) line += " [" + g.Cell(9, r) + "-" + g.Cell(10, r) + "] ";
                // Lines stand two text heights apart: with H = 300, row 1 lies at -600 and row 2
                // at -1200.
                add(line, -2 * H * r);
            }
            const std::string step = !TokuteiStepText.empty()
                                         ? TokuteiStepText
                                         : StepText(PointStepMinutes(RadioGroup3.index, CheckBox2.checked));
            add("測定面の高さ= " + Edit6.text + " メートル /評価時間= " + step, 0);
            host::PlaceBlockInteractively(*app, *doc, *block, "特定点の表", host::kInsertTail, MainWindowHooks(*this));
        } catch (...) {
            // A second host error while closing the undo step is swallowed, so that the first one
            // is the error that gets rethrown.
            try {
                doc->EndUndoMark();
            } catch (const host::HostError&) {
            }
            throw;
        }
        doc->EndUndoMark();
    } catch (const host::HostError& e) {
        if (!e.quiet() && !e.cancelled()) ui().MessageBox("Form1", kApplicationTitle, e.what());
    }
    RestoreMainWindow(*this);
}

// Brings the clicked row's name into Edit41, and Edit41Change writes edits back to that same
// current row. Both leave rows without an x coordinate alone.
void TForm1::StringGrid2Click() {
    const StringGrid& g = StringGrid2;
    if (!g.Cell(1, g.row).empty()) Edit41.text = g.Cell(3, g.row);
}

void TForm1::Edit41Change() {
    StringGrid& g = StringGrid2;
    if (!g.Cell(1, g.row).empty()) g.SetCell(3, g.row, Edit41.text);
}

// The listed times belong to the former plane height, so the table button stays off until a run
// ends or Button23Click enables it again.
void TForm1::Edit6Change() { Button15.enabled = false; }

}  // namespace velsorn
