// Wiring of a headless session.
#include "app/script/session.h"

#include <ostream>

#include "cad/command_line.h"
#include "cad/dxf_io.h"

#include <unistd.h>

namespace velsorn {

// The base class gets the message unchanged; only the printed copy is split. "A\r\nB\r\n" prints
// "prompt: A" and "prompt: B", and a message of line ends alone prints one empty prompt.
void PrintingInteraction::Message(std::string_view text) {
    cad::ScriptedInteraction::Message(text);
    if (!out_) return;
    // One output line per command-line line; the CR LF that ends a message is not part of it.
    std::string rest(text);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
    std::size_t pos = 0;
    for (;;) {
        const auto nl = rest.find('\n', pos);
        std::string line = rest.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        *out_ << "prompt: " << line << '\n';
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
}

Session::Session(std::ostream& o, const AppPaths& paths, const std::filesystem::path& settings)
    : out(o),
      ui(&o),
      interaction(std::make_shared<PrintingInteraction>(&o)),
      cad(std::make_shared<cad::CadApplication>(interaction)),
      form(ui, paths) {
    // A drawing, the settings path and the host connection are all in place before FormCreate
    // runs, so the form's start-up can already use them.
    cad->NewDrawing();
    form.SetSettingsFile(settings);
    form.Host.application = cad;
    form.Host.command_line = std::make_shared<cad::CommandLineChannel>(cad);
    form.FormCreate();
    // Sessions without a window may run side by side: each exchanges through a file of its own.
    form.ExeDxfPath =
        (std::filesystem::temp_directory_path() / ("velsorn-exchange-" + std::to_string(::getpid()) + ".dxf")).string();
}

// The text returned by Close is lost here, so a caller that wants to report a failure must call
// Close itself beforehand.
Session::~Session() { Close(); }

std::string Session::Close() {
    if (closed_) return "";
    // Set before the work starts, so a second call, such as the one from the destructor, does
    // nothing.
    closed_ = true;
    std::error_code ec;
    // The error code overload does not throw when the removal fails, which matters because the
    // destructor comes through here.
    std::filesystem::remove(form.ExeDxfPath, ec);
    // This must happen before FormDestroy, which is the form's last step.
    if (!save_settings) form.SetSettingsFile({});
    return form.FormDestroy();
}

cad::Drawing& Session::drawing() { return cad->document()->drawing(); }

std::string Session::Open(const std::filesystem::path& file) {
    // The file is loaded into a drawing of its own, so a failed load leaves the current one
    // untouched.
    cad::Drawing drawing = cad::EmptyDrawing();
    cad::DxfLoadReport report;
    try {
        report = cad::LoadDxf(file, drawing);
    } catch (const cad::DxfFileError& e) {
        return e.what();
    }
    cad->OpenDrawing(std::move(drawing), file.filename().string());
    Tell(file, report.warnings);
    return "";
}

std::string Session::Save(const std::filesystem::path& file) {
    cad::DxfSaveReport report;
    try {
        report = cad::SaveDxf(drawing(), file);
    } catch (const cad::DxfFileError& e) {
        return e.what();
    }
    // Reached only after a successful save; the open drawing then takes over the handles reported
    // for the file.
    cad::AdoptSavedHandles(drawing(), report.handles);
    Tell(file, report.warnings);
    return "";
}

void Session::Tell(const std::filesystem::path& file, const std::vector<std::string>& lines) const {
    if (!note) return;
    for (const std::string& line : lines) note(file.string() + ": " + line);
}

std::string Session::Export(const std::filesystem::path& file) {
    if (!export_picture) return "pictures are not available in this program: " + file.string();
    std::vector<std::string> notes;
    // Paper and resolution are checked before the sheet is built, so a resolution out of range is
    // refused here.
    if (std::string bad = CheckPictureSize(paper, dpi); !bad.empty()) return bad;
    PictureSheet sheet = SheetOfDrawing(drawing(), form, cad->document()->name());
    sheet.paper = paper;
    sheet.dpi = dpi;
    const auto error = export_picture(drawing(), sheet, file.string(), notes);
    // Notes are passed on even when the export failed, ahead of the error.
    if (note)
        for (const std::string& line : notes) note(line);
    return error ? *error : "";
}

}  // namespace velsorn
