// What a picture shows beside the drawing so that it can be handed in: the title block with the
// conditions of the run, a legend of the diagram layers and true north. Toolkit-free; the
// picture export paints it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cad/drawing.h"

namespace velsorn {

class TForm1;

// One layer the legend describes. With texts_by_colour the legend lists, for each colour of the
// layer's lines, the texts drawn in that colour (the durations of an equal-time diagram).
struct LegendLayer {
    std::string layer;
    std::string label;
    bool texts_by_colour = false;
};

struct PictureSheet {
    std::string title;                                            // the drawing's name
    std::vector<std::pair<std::string, std::string>> conditions;  // label, value
    std::optional<double> north_deg;                              // drawing angle, 90 = up
    // Diagrams computed with different true norths: one arrow each, named as in the conditions
    // (north_deg is then empty).
    std::vector<std::pair<std::string, double>> norths;
    std::vector<LegendLayer> legend;
    // Texts on these layers are labels of lines: kept legible at the printed size and moved
    // apart when they would print on top of each other. Other texts (tables) stay as drawn.
    std::vector<std::string> label_layers;
    // The paper the sheet is printed on ("A3" or "A4") and the resolution of a PNG, in dots per
    // inch of that paper: the default makes tables readable at 100 %.
    std::string paper = "A3";
    int dpi = 200;
};

// Paper sizes the sheets are made for, longer side first, in millimetres; false for another name.
bool PaperSize(const std::string& name, double& long_mm, double& short_mm);
// Why a paper name or a resolution cannot be used; empty when they can.
std::string CheckPictureSize(const std::string& paper, int dpi);

// The sheet of the window's current conditions for a drawing of the given name.
PictureSheet SheetOfForm(const TForm1& form, const std::string& drawing_name);

// The sheet of a drawing as its diagrams recorded their conditions: rows shared by every
// diagram once, then each set of differing rows under the diagrams it belongs to; north and
// the legend from the records too. A drawing without records gets the window's conditions,
// saying that they are the window's.
PictureSheet SheetOfDrawing(const cad::Drawing& drawing, const TForm1& form, const std::string& drawing_name);

// The conditions of sky maps: the site, the scale, the map type and its radius, the area
// method and the plane heights of the maps drawn for the listed rows.
PictureSheet SheetOfSkyMaps(const TForm1& form, const std::string& drawing_name, int typ, const std::vector<int>& rows);

// A rectangle of the drawing, in drawing units.
struct WorldWindow {
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// One page of sky maps: the pieces of the drawing that belong to one measurement point (the map
// with its texts, its area table, its position table), shown at the drawing scale.
struct SkyMapPage {
    std::string heading;
    std::vector<WorldWindow> pieces;
};

// The sky-map book: a first page listing every point, then one page per point.
struct SkyMapBook {
    PictureSheet sheet;
    double scale = 200;  // drawing units per paper millimetre
    std::vector<std::string> summary_header;
    std::vector<std::vector<std::string>> summary_rows;
    // Verdicts printed above the list (the sky-factor check's), none for a plain book.
    std::vector<std::string> summary_verdicts;
    std::vector<SkyMapPage> pages;
};

}  // namespace velsorn
