// Loading a drawing from an ASCII DXF file (R12 to R2018) and saving it as DXF R2000 (AC1015).
// Loading is all-or-nothing: the drawing changes only when the whole file was read; saving
// writes a temporary file beside the target and renames it over the target when complete.
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cad/drawing.h"

namespace velsorn::cad {

// A file that cannot be read or written. what() names the file and, for a bad file, the line.
class DxfFileError : public std::runtime_error {
public:
    DxfFileError(std::string file, int line, const std::string& reason);
    const std::string& file() const { return file_; }
    int line() const { return line_; }  // 1-based; 0 when the fault is not at one line
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    int line_;
    std::string reason_;
};

struct DxfLoadReport {
    std::string version;   // $ACADVER of the file ("AC1009" ... "AC1032"), "" when it has none
    std::string encoding;  // "UTF-8" from AC1021 on, otherwise the code page used ("ANSI_932")
    int entities = 0;      // entities loaded into model space and blocks, unmodelled ones included
    // Entities of kinds the drawing does not model, kept as OtherGeom, by DXF type.
    std::map<std::string, int> kept_unmodelled;
    // Entities not loaded at all (paper space, block attributes), by DXF type.
    std::map<std::string, int> skipped;
    // Properties lost or mended, one line each (entities kept unmodelled are no loss and not here).
    std::vector<std::string> warnings;
};

// The handles a save wrote for what the drawing holds no handle of its own for yet (a new
// polyline's vertices, a new block's BLOCK and ENDBLK, the tables and dictionaries of a drawing
// that was never read from a file), so that the drawing can keep them for its next save.
struct SavedHandles {
    std::map<Handle, std::pair<std::vector<Handle>, Handle>> polylines;  // entity: VERTEX handles, SEQEND
    std::map<Handle, std::pair<Handle, Handle>> blocks;                  // block record: BLOCK, ENDBLK
    FileStructure structure;
    std::map<std::string, Handle> groups;  // by name
    // Table records by upper-cased name.
    std::map<std::string, Handle> layers, linetypes, styles, app_ids;
    Handle seed = 0;  // the file's $HANDSEED
};

struct DxfSaveReport {
    int entities = 0;                               // entities written, block contents included
    std::map<std::string, int> written_unmodelled;  // OtherGeom entities written back, by type
    // Entities left out, by DXF type: OtherGeom entities whose raw data could corrupt the file
    // (they point at objects the drawing does not keep, or come from an R12 file), ellipses
    // without a valid axis or ratio, inserts that name no block.
    std::map<std::string, int> dropped;
    std::vector<std::string> warnings;  // what was mended or lost, one line each
    int losses = 0;                     // how many of the warnings tell of something lost
    SavedHandles handles;
};

// Reads the file into `drawing`, replacing its contents. Throws DxfFileError when the file cannot
// be opened or is not valid DXF; `drawing` is then unchanged.
DxfLoadReport LoadDxf(const std::filesystem::path& file, Drawing& drawing);

// As LoadDxf, from the text of a file; `name` stands for the file in error messages.
DxfLoadReport ParseDxf(std::string_view content, const std::string& name, Drawing& drawing);

// Writes the drawing as DXF R2000. Text goes out in the drawing's code page, characters it lacks
// as \U+XXXX escapes. Throws DxfFileError when the file cannot be written; whatever was at the
// path before is then untouched.
DxfSaveReport SaveDxf(const Drawing& drawing, const std::filesystem::path& file);

// As SaveDxf, returning the file's text.
std::string FormatDxf(const Drawing& drawing, DxfSaveReport* report = nullptr);

// Gives the drawing the handles a save of it wrote, and a handle seed past them, so that saving it
// again, changed or not, keeps the handles of everything the first save wrote.
void AdoptSavedHandles(Drawing& drawing, const SavedHandles& handles);

}  // namespace velsorn::cad
