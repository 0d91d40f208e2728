// Export, read-back and typed drawing of the outline and line-conversion tools.
#include "dxf/command_line_tools.h"

#include <cstdio>
#include <filesystem>

#include "core/site_parameters.h"
#include "dxf/line_conversion.h"

namespace velsorn::dxf {
namespace {

// Works a CAD through its command line, typing commands and reading back its history and system
// variables. One part lets the user select objects, exports them with DXFOUT and reads the file
// into DxfLists; another types lines and outlines as drawing commands. ConvertToLines links the
// two by turning curves in the lists into lines. Each command sequence starts with two kCancel, so
// that a command still running does not take the text as its input.
const std::string kCancel(1, host::kCancelCharacter);

// The leading count of a text such as "3" or "3 個"; -1 when it starts with no digit.
long long LeadingCount(const std::string& text) {
    long long n = -1;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        n = (n < 0 ? 0 : n * 10) + (c - '0');
    }
    return n;
}

// Exact comparison works because whole numbers of this size parse to exact doubles.
bool IsSentinel(double x, double y, double z) { return x == 123 && y == 456 && z == 789; }

int ExportAndRead(host::CommandChannel* cad, const std::string& path, bool single, TAcadPoint* picked, DxfLists& lists,
                  const host::PollPause& pause) {
    // Cleared before the first exit, so an early return of 0 leaves no records from a previous
    // call.
    lists.clear();
    if (!host::BringCadToFront(cad)) return 0;
    host::SendCommandText(cad, kCancel + kCancel + host::kLastPointSentinelText);
    host::SendCommandText(cad, single ? "SELECT SINGLE " : "SELECT ");
    if (host::WaitForCommandPrompt(cad, "SELECT", 100, 600, pause) != host::kCommandDone) return 0;
    const std::string tail = host::TextAfterLast("SELECT", host::ReadCommandHistory(cad));
    // TextBetween starts at the last match, so after several selection steps the latest count is
    // read. Text that is not found gives -1 below, which does not stop the export.
    const std::string count = !single && tail.find("総数") != std::string::npos
                                  ? TextBetween("総数 ", "オブジェクトを選択", tail)
                                  : TextBetween("認識された数: ", "オブジェクトを選択", tail);
    // "3 個" counts three: only a count of nothing stops here.
    if (LeadingCount(count) == 0) return 0;
    double x = 0, y = 0, z = 0;
    ParsePointText(host::ReadSystemVariable(cad, "LASTPOINT"), x, y, z);
    // Set before the sentinel test, so a caller may get the sentinel coordinates together with a
    // result of 0.
    if (picked) *picked = {x, y, z};
    if (IsSentinel(x, y, z)) return 0;

    std::error_code ec;
    // Without this, a DXFOUT that writes nothing would let an older export be read as the new one.
    std::filesystem::remove(path, ec);
    host::SendCommandText(cad, "FILEDIA 0 ");
    // P takes the previous selection. SINGLE ends the selection by itself, while the other form
    // needs the extra return before V.
    host::SendCommandText(cad, "DXFOUT " + path + "\r" + (single ? "O SINGLE P V 2000 16\r" : "O P \rV 2000 16\r"));
    host::SendCommandText(cad, "FILEDIA 1 ");
    // The file is read once the command line is idle again: a CAD that writes in the
    // background has then finished.
    host::WaitForCommandPrompt(cad, "DXFOUT", 100, 600, pause);
    std::string version, error;
    ReadDxfFile(path, lists, version, error);
    return static_cast<int>(lists.DxfLines.size() + lists.DxfTexts.size() + lists.DxfCircles.size() +
                            lists.DxfArcs.size() + lists.DxfPolylines.size() + lists.DxfEllipses.size() +
                            lists.DxfInserts.size());
}

std::string Fixed4(long double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(v));
    return buf;
}

std::string General(long double v) {
    char buf[64];
    // Fifteen digits keep 0.1 as "0.1", without the binary rounding tail that 17 digits would
    // show.
    std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(v));
    return buf;
}

}  // namespace

int SelectObjectsToDxf(host::CommandChannel* cad, const std::string& path, DxfLists& lists,
                       const host::PollPause& pause) {
    return ExportAndRead(cad, path, false, nullptr, lists, pause);
}

int SelectSingleToDxf(host::CommandChannel* cad, const std::string& path, TAcadPoint& picked, DxfLists& lists,
                      const host::PollPause& pause) {
    return ExportAndRead(cad, path, true, &picked, lists, pause);
}

void DrawLinesByCommandLine(host::CommandChannel* cad, const DxfLists& lists) {
    if (lists.DxfLines.empty()) return;
    // UNDO BE and the closing UNDO E make all the lines one undo step.
    host::SendCommandText(cad, kCancel + kCancel + "UNDO BE ");
    const std::string color = host::ReadSystemVariable(cad, "CECOLOR");
    const std::string snap = host::ReadSystemVariable(cad, "OSMODE");
    host::SendCommandText(cad, "CECOLOR 1 ");
    // Running object snaps could pull typed coordinates to nearby geometry.
    host::SendCommandText(cad, "OSMODE 0 ");
    constexpr std::size_t kBatch = 4096;
    std::string batch;
    for (std::size_t i = 0; i < lists.DxfLines.size(); ++i) {
        const TAcadLineBlk& l = lists.DxfLines[i];
        // The first return enters the end point, the second ends LINE.
        batch += "LINE " + Fixed4(l.st.x) + "," + Fixed4(l.st.y) + "," + Fixed4(l.st.z) + " " + Fixed4(l.ed.x) + "," +
                 Fixed4(l.ed.y) + "," + Fixed4(l.ed.z) + "\r\r";
        // 10000 lines go out as 4096, 4096 and 1808; the second test sends the incomplete last
        // batch.
        if ((i + 1) % kBatch == 0 || i + 1 == lists.DxfLines.size()) {
            host::SendCommandText(cad, batch);
            batch.clear();
        }
    }
    // What the user had set comes back; an unreadable value is left as drawn.
    if (!color.empty()) host::SendCommandText(cad, "CECOLOR " + color + " ");
    if (!snap.empty()) host::SendCommandText(cad, "OSMODE " + snap + " ");
    host::SendCommandText(cad, kCancel + kCancel + "UNDO E ");
}

// Drawing comes last and types whatever DxfLines holds by then, not just converted curves. cad is
// used only when draw is true.
void ConvertToLines(host::CommandChannel* cad, DxfLists& lists, int n, bool extrude, bool draw) {
    CirclesAndArcsToLines(lists, n);
    EllipsesToLines(lists, n);
    PolylinesToLines(lists, n);
    if (extrude) ExtrudeThickLines(lists);
    if (draw) DrawLinesByCommandLine(cad, lists);
}

void DrawOutlineByCommandLine(host::CommandChannel* cad, const std::vector<TLineEnt>& outline) {
    if (outline.empty()) return;
    const std::string snap = host::ReadSystemVariable(cad, "OSMODE");
    std::string text = kCancel + kCancel + "OSMODE 0 ";
    text += "PLINE " + General(outline.front().st.x) + "," + General(outline.front().st.y) + "\r";
    // The last end point is left out because C closes the outline to its start: four sides give
    // four typed points. The lines must therefore form a closed chain in order.
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        text += General(outline[i].ed.x) + "," + General(outline[i].ed.y) + "\r";
    text += "C\r" + kCancel;
    host::SendCommandText(cad, text);
    if (!snap.empty()) host::SendCommandText(cad, "OSMODE " + snap + " ");
}

}  // namespace velsorn::dxf
