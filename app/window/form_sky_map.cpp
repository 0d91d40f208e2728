// Drawing sky maps from the window: a point picked in the drawing (測定点指示), the selected row of
// the measurement point list (作図) and every listed point in a row (一括); the map's outline, its
// hatching, triangles, marks, texts and tables.
#include <charconv>

#include "app/window/diagram_record.h"
#include "app/window/form.h"
#include "app/window/main_window_steps.h"
#include "app/window/sky_list_columns.h"
#include "core/app_title.h"
#include "core/site_parameters.h"
#include "host/output.h"
#include "host/point_picking.h"
#include "sky/sky_factor.h"
#include "sky/sky_map.h"
#include "sky/sky_tables.h"

namespace velsorn {

namespace {

constexpr const char* kNoBuilding = "建物データがありません．";
constexpr const char* kNoPointData = "測定点データがありません．";
constexpr const char* kNoRowSelected = "測定点データが選択されていません．";

double NumberOr(const std::string& text, double otherwise) {
    double v = 0;
    return ParseNumber(text, v) ? v : otherwise;
}

// The map of type typ for a point on the plane `mentaka` (metres; not a number counts as 0).
SkyMapRequest TenkuRequestAt(TForm1& f, int typ, TAcadPoint point, const std::string& mentaka) {
    const SiteConditions conditions = f.Conditions(ReadSiteParameters(f.ReadSiteInputs()));
    return SkyMapRequestFor(conditions, typ, point, static_cast<long double>(NumberOr(mentaka, 0)) * 1000);
}

// The map of type typ for IDPOINT1 on the plane MENTAKA.
SkyMapRequest TenkuRequest(TForm1& f, int typ) { return TenkuRequestAt(f, typ, f.IDPOINT1, f.MENTAKA); }

SkyMapTexts TenkuTexts(TForm1& f, int typ) {
    SkyMapTexts t;
    t.method = f.RadioGroup4.index;
    t.mark_step = typ ? f.Edit24.text : f.Edit13.text;
    t.latitude_degrees = f.Edit3.text;
    t.latitude_minutes = f.Edit5.text;
    t.latitude_seconds = f.Edit23.text;
    t.plane_metres = NumberOr(f.MENTAKA, 0);
    t.point_name = typ ? f.GB_TenMeiB : f.GB_TenMeiA;
    return t;
}

// The message that keeps a map from being drawn with these settings, or "".
std::string SettingsProblem(TForm1& f, int typ) {
    const SiteInputs inputs = f.ReadSiteInputs();
    const SiteParameters site = ReadSiteParameters(inputs);
    std::string bad =
        InvalidFieldsMessage(site, inputs,
                             {"Edit3", "Edit5", "Edit23", "Edit12", "Edit19", typ ? "Edit21" : "Edit15",
                              typ ? "Edit22" : "Edit20", typ ? "Edit24" : "Edit13", typ ? "Edit25" : "Edit18"});
    if (!bad.empty()) return bad;
    if (!(site.scale > 0) || !((typ ? site.radius_b : site.radius_a) > 0))
        return "図面の尺度と天空図の半径は 0 より大きい値を指定して下さい．";
    return "";
}

bool RowFilled(const StringGrid& g, int r) {
    return !g.Cell(sky_list::kX, r).empty() && !g.Cell(sky_list::kY, r).empty();
}

// "" or the message why a listed row's point cannot be drawn.
std::string RowProblem(const StringGrid& g, int r) {
    double x = 0, y = 0;
    const std::string why = ReadListedPoint(g.Cell(sky_list::kX, r), g.Cell(sky_list::kY, r), x, y);
    return why.empty() ? "" : "測定点 " + std::to_string(r) + " の" + why + "．";
}

TAcadPoint RowPoint(const StringGrid& g, int r) {
    double x = 0, y = 0;
    ReadListedPoint(g.Cell(sky_list::kX, r), g.Cell(sky_list::kY, r), x, y);
    return {x, y, 0};
}

// Takes a listed row as the point to draw: coordinates, name and, when given, the plane height.
// The row's point is one that RowProblem accepts.
void TakeRow(TForm1& f, int r, int typ) {
    const StringGrid& g = f.StringGrid1;
    f.IDPOINT1 = RowPoint(g, r);
    (typ ? f.GB_TenMeiB : f.GB_TenMeiA) = g.Cell(sky_list::kName, r);
    if (!g.Cell(sky_list::kPlane, r).empty()) f.MENTAKA = g.Cell(sky_list::kPlane, r);
}

// Ends a handler's work in the drawing whatever happened: no marker mode, the window back, the
// undo group closed. Failures of the host here are past caring about.
// The bar empty and silent again once a row of maps has ended, however it ended.
void ResetBar(TForm1& f) {
    f.ProgressBar1.position = 0;
    f.ProgressBar1.text.clear();
}

void Settle(TForm1& f, host::IDocument& doc, bool blips) {
    try {
        if (blips) doc.SetVariable("BLIPMODE", 0);
    } catch (const host::HostError&) {
    }
    RestoreMainWindow(f);
    try {
        doc.EndUndoMark();
    } catch (const host::HostError&) {
    }
}

// The common start of drawing one map: a building, a host and usable settings (else a message
// and nothing), the host in front and an undo group opened. Null when the map cannot be drawn.
std::shared_ptr<host::IApplication> StartSkyMapDrawing(TForm1& f, int typ) {
    f.Outline.ShowProgress = true;
    if (f.BuildingEdges.empty()) {
        f.ui().MessageBox("Form1", kApplicationTitle, kNoBuilding);
        return nullptr;
    }
    if (!host::IsHostRunning(f.Host)) return nullptr;
    if (const std::string bad = SettingsProblem(f, typ); !bad.empty()) {
        f.ui().MessageBox("Form1", kApplicationTitle, bad);
        return nullptr;
    }
    auto app = host::ConnectToHost(f.Host);
    host::BringHostToFront(*app);
    app->ActiveDocument()->StartUndoMark();
    return app;
}

}  // namespace

std::string TForm1::MakeTenkuzu(int typ, bool InsertFlag) {
    TenkuMap = {};
    Outline.ChainLines.clear();
    if (!host::IsHostRunning(Host)) return "";
    auto app = host::ConnectToHost(Host);
    const SkyMapRequest request = TenkuRequest(*this, typ);
    TenkuMap = velsorn::MakeTenkuzu(*app, BuildingEdges, request, Outline, &SkyMaps);
    if (Outline.ShowProgress) ProgressBar1.position = 0;
    if (!TenkuMap.projection.refused.empty()) ui().MessageBox("Form1", kApplicationTitle, TenkuMap.projection.refused);
    if (TenkuMap.block.empty() || !InsertFlag) return TenkuMap.block;
    const host::Placement placed =
        PlaceSkyMap(*app, TenkuMap, SkyMapRotation(request.in.north, CheckBox10.checked), MainWindowHooks(*this));
    if (placed.placed) {
        IDPOINT2 = placed.insertion;
        TenkuRinkaku(typ, true);
    }
    return TenkuMap.block;
}

void TForm1::TenkuRinkaku(int Sw, bool InsertFlag) {
    const SiteParameters site = ReadSiteParameters(ReadSiteInputs());
    if (TenkuMap.block.empty()) {
        RestoreMainWindow(*this);
        return;
    }
    auto app = host::ConnectToHost(Host);
    const SkyMapRequest request = TenkuRequest(*this, Sw);
    SkyAnnotationOptions o;
    o.hatch_step = Sw ? site.hatch_b : site.hatch_a;
    o.method = RadioGroup2.index;
    o.rotation_degrees = SkyMapRotation(request.in.north, CheckBox10.checked);
    o.tables = InsertFlag;
    o.area_table = Sw ? CheckBox6.checked : CheckBox3.checked;
    o.position_table = Sw ? CheckBox7.checked : CheckBox5.checked;
    o.texts = TenkuTexts(*this, Sw);
    const SkyTablePlacer place =
        SkyTablePlace ? SkyTablePlace : [this, app](const std::string& block, const std::string& what) {
            auto doc = app->ActiveDocument();
            auto b = doc->Database()->Blocks()->Item(block);
            return host::PlaceBlockInteractively(*app, *doc, *b, what, host::kInsertTail, MainWindowHooks(*this))
                .placed;
        };
    const SkyAnnotation a =
        InsertLineEnt(*app, request, o, TenkuMap.projection.cover, TenkuMap.projection.positions, IDPOINT2, place);
    // The list measures this point from the same region, so 再計算 takes it from here.
    SkyPointResult measured;
    measured.factors = a.factors;
    measured.outline = TenkuMap.projection.cover.Rings();
    SkyMaps.Keep(BuildingEdges, request.in, std::move(measured));
    // The map is done with its region and rows: a row of maps holds one map's values at a time.
    TenkuMap.projection = {};
    if (o.method == 0 && a.menseki > 0) DrawTenkuText(*app, a.menseki, request, IDPOINT2, o.texts);
    RestoreMainWindow(*this);
}

void TForm1::Button8Click(const std::string& sender) {
    MENTAKA = Edit17.text;
    GB_TenMeiA = Edit16.text;
    GB_TenMeiB = Edit14.text;
    const int typ = sender == "Button11" ? 1 : 0;
    const auto app = StartSkyMapDrawing(*this, typ);
    if (!app) return;
    auto doc = app->ActiveDocument();
    bool blips = true;
    try {
        doc->SetVariable("BLIPMODE", 1);
        Outline.TempPoints.clear();
        MinimiseMainWindow(*this);
        const TAcadPoint p = doc->Utility()->GetPoint(std::nullopt, "測定点を指示 : ");
        doc->Utility()->Prompt("\r\n測定点が指示されました.\r\n");
        IDPOINT1 = p;
        const std::string name = host::NameTextNear(*doc, p);
        if (!name.empty()) {
            (typ ? Edit14 : Edit16).text = name;
            (typ ? GB_TenMeiB : GB_TenMeiA) = name;
        }
        doc->SetVariable("BLIPMODE", 0);
        blips = false;
        RestoreMainWindow(*this);
        Outline.ShowProgress = true;
        {
            const RecordingDiagram recording(doc, RecordOfSkyMaps(*this, typ, {MENTAKA}));
            MakeTenkuzu(typ, true);
        }
        // The spinner counts on from the number its field shows (a name taken from the drawing
        // included), as a spinner bound to a field does.
        UpDown& counter = typ ? UpDown6 : UpDown2;
        const std::string& shown = counter.associate ? counter.associate->text : std::string();
        int number = 0;
        const auto parsed = std::from_chars(shown.data(), shown.data() + shown.size(), number);
        if (parsed.ec == std::errc() && parsed.ptr == shown.data() + shown.size()) counter.position = number;
        SetPosition(counter, counter.position + 1);
    } catch (const host::HostError& e) {
        // A cancelled pick or a failed host call: the window, the markers and the undo group are
        // put back as they were, which the drawing's user expects after Escape.
        Settle(*this, *doc, blips);
        if (!e.quiet() && !e.cancelled()) ui().MessageBox("Form1", kApplicationTitle, e.what());
        return;
    }
    Settle(*this, *doc, false);
}

void TForm1::Button13Click(const std::string& sender) {
    const int typ = sender == "Button14" ? 1 : 0;
    const auto app = StartSkyMapDrawing(*this, typ);
    if (!app) return;
    auto doc = app->ActiveDocument();
    StringGrid& g = StringGrid1;
    try {
        if (g.row <= 0) {
            ui().MessageBox("StringGrid1", kApplicationTitle, kNoRowSelected);
        } else if (!RowFilled(g, g.row)) {
            ui().MessageBox("StringGrid1", kApplicationTitle, kNoPointData);
        } else if (const std::string bad = RowProblem(g, g.row); !bad.empty()) {
            ui().MessageBox("StringGrid1", kApplicationTitle, bad);
        } else {
            TakeRow(*this, g.row, typ);
            const RecordingDiagram recording(doc, RecordOfSkyMaps(*this, typ, {MENTAKA}));
            MakeTenkuzu(typ, true);
            FocusedControl = "StringGrid1";
            if (CheckBox9.checked) g.row = g.row + 1 < g.row_count ? g.row + 1 : 1;
        }
    } catch (const host::HostError& e) {
        Settle(*this, *doc, false);
        if (!e.quiet() && !e.cancelled()) ui().MessageBox("Form1", kApplicationTitle, e.what());
        return;
    }
    Settle(*this, *doc, false);
}

void TForm1::Button18Click(const std::string& sender) {
    const int typ = sender == "Button24" ? 1 : 0;
    Outline.ShowProgress = true;
    if (!host::IsHostRunning(Host)) return;
    auto app = host::ConnectToHost(Host);
    host::BringHostToFront(*app);
    if (BuildingEdges.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, kNoBuilding);
        RestoreMainWindow(*this);
        return;
    }
    if (const std::string bad = SettingsProblem(*this, typ); !bad.empty()) {
        ui().MessageBox("Form1", kApplicationTitle, bad);
        return;
    }
    // Every row the batch will draw is checked before the first map, so a bad row leaves no half row.
    for (int r = 1; r < StringGrid1.row_count && RowFilled(StringGrid1, r); ++r)
        if (const std::string bad = RowProblem(StringGrid1, r); !bad.empty()) {
            ui().MessageBox("StringGrid1", kApplicationTitle, bad);
            return;
        }
    auto doc = app->ActiveDocument();
    doc->StartUndoMark();
    SkyMaps.Clear();  // a new row of maps: 再計算 afterwards takes these maps' measurements
    SkyMapRows.clear();
    StringGrid& g = StringGrid1;
    int last = 0;
    for (int r = g.row_count - 1; r >= 1 && last == 0; --r)
        if (RowFilled(g, r)) last = r;
    bool blips = false;
    try {
        if (last > 0) {
            MinimiseMainWindow(*this);
            blips = true;
            doc->SetVariable("BLIPMODE", 1);
            TAcadPoint C = doc->Utility()->GetPoint(std::nullopt, "作成する天空図の中心座標を指示 : ");
            doc->Utility()->Prompt("\r\n指示されました.\r\n");
            doc->SetVariable("BLIPMODE", 0);
            blips = false;
            RestoreMainWindow(*this);
            const double step = NumberOr(typ ? Edit40.text : Edit8.text, 0) * NumberOr(Edit19.text, 0);
            if (step != 0) {
                const double rho = CheckBox10.checked ? NumberOr(Edit12.text, 90) - 90 : 0;
                // Tables need someone to put them: the user does so for one map, a placement
                // policy (when the window was given one) for the whole row.
                const bool tables = static_cast<bool>(SkyTablePlace);
                int total = 0;
                while (total + 1 < g.row_count && RowFilled(g, total + 1)) ++total;
                std::vector<int> rows(static_cast<std::size_t>(total));
                for (int r = 1; r <= total; ++r) rows[static_cast<std::size_t>(r - 1)] = r;
                // Only the maps' hatching and texts carry the record: the maps' own lines are far more.
                const DiagramRecord record = RecordOfSkyMaps(*this, typ, SkyMapPlanes(*this, rows));
                // "k / N" on the bar; Esc (the window's stop) ends the row after the current map.
                DrawingActive = true;
                ProgressBar1.min = 0;
                ProgressBar1.max = total;
                for (int r = 1; r < g.row_count && RowFilled(g, r); ++r) {
                    ProgressBar1.position = r - 1;
                    ProgressBar1.text = "天空図一括作図  " + std::to_string(r) + " / " + std::to_string(total);
                    Feedback().ProcessMessages();
                    if (!DrawingActive) {
                        doc->Utility()->Prompt("中止しました: 天空図一括作図 (" + std::to_string(r - 1) + " / " +
                                               std::to_string(total) + " 枚を作図)\r\n");
                        break;
                    }
                    TakeRow(*this, r, typ);
                    // The next row's map is projected while this one is drawn.
                    if (r + 1 < g.row_count && RowFilled(g, r + 1)) {
                        const std::string& plane = g.Cell(sky_list::kPlane, r + 1);
                        SkyMaps.DrawNext(
                            TenkuRequestAt(*this, typ, RowPoint(g, r + 1), plane.empty() ? MENTAKA : plane));
                    }
                    const std::string name = MakeTenkuzu(typ, false);
                    if (!name.empty()) {
                        host::PlaceBlockAt(*doc, name, C, rho * static_cast<double>(kPi) / 180);
                        IDPOINT2 = C;
                        const RecordingDiagram recording(doc, record);
                        TenkuRinkaku(typ, tables);
                        SkyMapRows.push_back(r);
                    }
                    C.x += step;
                    Feedback().ProcessMessages();
                }
                doc->Regen(1);
            }
        }
    } catch (const host::HostError& e) {
        SkyMaps.StopAhead();
        ResetBar(*this);
        Settle(*this, *doc, blips);
        if (!e.quiet() && !e.cancelled()) ui().MessageBox("Form1", kApplicationTitle, e.what());
        return;
    }
    SkyMaps.StopAhead();
    ResetBar(*this);
    Settle(*this, *doc, false);
    if (last == 0) ui().MessageBox("StringGrid1", kApplicationTitle, kNoPointData);
}

}  // namespace velsorn
