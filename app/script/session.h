// One working session without a window: the embedded CAD with a drawing, the scripted user of
// the CAD, the main window model and a printing message interface, wired together.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/form.h"
#include "app/window/picture_sheet.h"
#include "app/window/ui.h"
#include "cad/embedded_cad.h"
#include "cad/scripted_interaction.h"

namespace velsorn {

// Writes a picture of a drawing to a file chosen by its extension, with the sheet beside it;
// returns the reason on failure and adds a line to notes for each thing it could not show.
using PictureExporter =
    std::function<std::optional<std::string>(const cad::Drawing&, const PictureSheet& sheet, const std::string& path,
                                             std::vector<std::string>& notes)>;
// Writes the sky-map book of a drawing as a PDF; returns the reason on failure.
using SkyBookExporter =
    std::function<std::optional<std::string>(const cad::Drawing&, const SkyMapBook& book, const std::string& path)>;
// Told each line about work done only in part: what loading or saving could not keep, a
// picture cut short.
using NoteSink = std::function<void(const std::string& line)>;

// The scripted user that also prints what the CAD writes on its command line.
class PrintingInteraction : public cad::ScriptedInteraction {
public:
    explicit PrintingInteraction(std::ostream* out) : out_(out) {}
    void Message(std::string_view text) override;

private:
    std::ostream* out_;
};

class Session {
public:
    // settings: a settings file to read at start and write at the end; none when empty.
    Session(std::ostream& out, const AppPaths& paths, const std::filesystem::path& settings = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Ends the session: writes the settings file when one was given; returns "" or the error.
    std::string Close();

    std::ostream& out;
    HeadlessUI ui;
    std::shared_ptr<PrintingInteraction> interaction;
    std::shared_ptr<cad::CadApplication> cad;
    TForm1 form;
    PictureExporter export_picture;
    // The paper and resolution of the pictures this session exports.
    std::string paper = "A3";
    int dpi = 200;
    NoteSink note;
    // Whether Close writes the settings file back (one-shot commands only read it).
    bool save_settings = true;

    // The drawing of the embedded CAD (always one is open).
    cad::Drawing& drawing();
    // Loads a DXF file in place of the current drawing; returns "" or the error with file and line.
    // What the file held that the drawing could not keep as it was goes to `note`, as does
    // what a save could not write.
    std::string Open(const std::filesystem::path& file);
    std::string Save(const std::filesystem::path& file);
    std::string Export(const std::filesystem::path& file);

private:
    void Tell(const std::filesystem::path& file, const std::vector<std::string>& lines) const;

    bool closed_ = false;
};

}  // namespace velsorn
