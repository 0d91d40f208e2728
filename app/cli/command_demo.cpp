// velsorn demo: the sample building's diagrams, pictures and sky-map book in one folder.
#include <filesystem>
#include <ostream>

#include "app/cli/command_jobs.h"
#include "app/cli/sample_building.h"
#include "app/script/script_runner.h"
#include "cad/dxf_io.h"

namespace velsorn {

// Drives the form directly instead of calling the other commands for the first drawing: each
// control is set and each answer queued just before the click that uses it. The sky maps then run
// as a separate command on the saved sample, with a session of their own.
int DemoCommand(const std::vector<std::string>& args, const CommandContext& c) {
    Options o;
    if (std::string e = ParseOptions(args, 1, o); !e.empty()) return Fail(c, e, 2);
    if (o.help) {
        *c.out << "usage: velsorn demo [OUTDIR]\n\n"
                  "Makes the sample building, acquires it, draws its hourly shadow diagram (winter\n"
                  "solstice, 8:00-16:00 every 30 minutes), its equal-time diagram (30 s) and the wall\n"
                  "diagrams of a neighbour's facade north of it (placed south of the building), and\n"
                  "writes the drawing as DXF with PNG and PDF pictures into OUTDIR (./velsorn-demo);\n"
                  "then the sky maps of three points on the site's boundary with their tables\n"
                  "(velsorn-demo-sky.dxf) and their PDF book.\n";
        return 0;
    }
    // Flags and valued options both land in o.values, so this refuses every option except help,
    // which was handled above.
    if (o.positional.size() > 1 || !o.values.empty()) return Fail(c, "demo takes one output folder at most", 2);
    const std::filesystem::path dir = o.positional.empty() ? "velsorn-demo" : o.positional[0];
    std::error_code ec;
    // The error code form does not throw. Its return value is false for a folder that already
    // exists, so only ec tells a failure, and running the demo again into the same folder works.
    std::filesystem::create_directories(dir, ec);
    if (ec) return Fail(c, "cannot make the folder " + dir.string() + ": " + ec.message());

    const std::filesystem::path input = dir / "sample_building.dxf";
    // SaveDxf reports trouble by exception, unlike the session's Save and Open, which return a
    // text. It is turned into the same kind of failure here.
    try {
        cad::SaveDxf(SampleBuilding(), input);
    } catch (const cad::DxfFileError& e) {
        return Fail(c, e.what());
    }
    *c.out << "wrote " << input.string() << '\n';

    Session s(*c.out, c.paths);
    s.export_picture = c.export_picture;
    s.note = NotesTo(c);
    // The sample is read back from the file just written, so the session starts from a DXF on disk
    // like that of any other command.
    if (std::string e = s.Open(input); !e.empty()) return Fail(c, e);
    s.interaction->AnswerSelectLayers({"BUILDING"});
    s.form.Button2Click();
    *c.out << "building: " << s.form.BuildingEdges.size() << " edges\n";
    // From 8.0 to 16.0 in steps of 0.5 hours makes 17 moments, both ends counted.
    s.form.Edit2.text = "8.0";
    s.form.Edit7.text = "16.0";
    s.form.Edit11.text = "0.5";
    s.form.Button3Click();
    // Index 1 is the 30 second step, matching the usage text; it has to be set before Button6Click
    // starts the equal-time run.
    s.form.RadioGroup5.index = 1;
    s.form.Button6Click();
    // A neighbour's facade 10 m north of the building gets its wall diagrams, placed south of
    // the building where the plan's diagrams leave the sheet free.
    auto doc = s.cad->ActiveDocument();
    doc->Database()->Layers()->Add("NEIGHBOUR");
    auto facade = doc->ModelSpace()->AddLine({-15000, 34000, 12000}, {35000, 34000, 12000});
    facade->SetLayer("NEIGHBOUR");
    // The facade line and the insertion point are both queued before Button5Click, because nobody
    // is there to pick them while it runs. The line must exist first, as the answer is its handle.
    s.interaction->AnswerEntity(facade->Handle());
    s.form.RadioGroup6.index = 1;
    s.form.CheckBox4.checked = false;
    s.interaction->AnswerInsertion({-15000, -32000, 0});
    s.form.Button5Click();

    const std::filesystem::path dxf = dir / "velsorn-demo.dxf";
    if (std::string e = s.Save(dxf); !e.empty()) return Fail(c, e);
    *c.out << "wrote " << dxf.string() << '\n';
    for (const char* ext : {".png", ".pdf"}) {
        std::filesystem::path picture = dir / "velsorn-demo";
        // += appends the extension to the file name itself, giving "velsorn-demo.png"; the /
        // operator would have made ".png" an entry inside a folder.
        picture += ext;
        if (std::string e = s.Export(picture); !e.empty()) return Fail(c, e);
        *c.out << "wrote " << picture.string() << '\n';
    }
    *c.out << PrintDrawing(s.drawing());

    // Three points on the site's boundary get their sky maps (type A, with both tables) in a
    // drawing of their own, so the diagrams' picture keeps its scale, and the book of them.
    const std::filesystem::path sky = dir / "velsorn-demo-sky.dxf", book = dir / "velsorn-demo-sky.pdf";
    // Laid out like a typed command line, with the command name at index 0. The input is the
    // sample file, which does not hold the NEIGHBOUR line, since that was added only in the
    // session above.
    const std::vector<std::string> sky_args = {"sky-maps",
                                               input.string(),
                                               "-o",
                                               sky.string(),
                                               "--points",
                                               "15000,32000;45000,12000;-20000,10000",
                                               "--at",
                                               "-10000,-60000",
                                               "--type",
                                               "A",
                                               "--tables",
                                               "--select",
                                               "layer=BUILDING",
                                               "--picture",
                                               book.string()};
    // The exit status of the sky maps becomes that of the demo, so a failure here is reported even
    // though the earlier files have been written.
    return SkyMapsCommand(sky_args, c);
}

}  // namespace velsorn
