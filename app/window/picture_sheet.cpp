// The sheet of a picture as the window's controls describe the run that drew it.
#include "app/window/picture_sheet.h"

#include "app/window/form.h"
#include "core/site_parameters.h"

namespace velsorn {

namespace {

std::string Item(const RadioGroup& g) {
    return g.index >= 0 && g.index < static_cast<int>(g.items.size()) ? g.items[g.index] : "";
}

// The sheet's title, its north arrow and the conditions every sheet begins with: the drawing,
// latitude, true north.
PictureSheet SheetHead(const TForm1& f, const SiteInputs& in, const std::string& drawing_name) {
    PictureSheet sheet;
    sheet.title = drawing_name;
    sheet.conditions = {
        {"図面", drawing_name},
        {"緯度", in.Edit3 + "°" + in.Edit5 + "′" + in.Edit23 + "″"},
        {"真北", f.Edit12.text + "°"},
    };
    double north = 0;
    if (ParseNumber(f.Edit12.text, north)) sheet.north_deg = north;
    return sheet;
}

}  // namespace

PictureSheet SheetOfForm(const TForm1& f, const std::string& drawing_name) {
    const SiteInputs in = f.ReadSiteInputs();
    PictureSheet sheet = SheetHead(f, in, drawing_name);
    sheet.conditions.insert(sheet.conditions.end(), {
        {"季節", Item(f.RadioGroup1)},
        {"測定面の高さ", f.Edit4.text + " m"},
        {"時刻", f.Edit2.text + " ～ " + f.Edit7.text + " 時"},
        {"時刻図の間隔", f.Edit11.text + " 時間"},
        {"等時間の評価", Item(f.RadioGroup5) + "ごと"},
    });
    const auto& l = in.layers;  // hourly, equal time, wall, wall frame, wall equal time, points
    sheet.legend = {{l[0], "時刻日影図", false},     {l[1], "等時間日影図", true}, {l[2], "壁面日影図", true},
                    {l[3], "壁面日影図の枠", false}, {l[4], "壁面等時間日影図", true}, {l[5], "特定点の日影時間", false}};
    sheet.label_layers.assign(l.begin(), l.begin() + 6);
    return sheet;
}

PictureSheet SheetOfSkyMaps(const TForm1& f, const std::string& drawing_name, int typ) {
    const SiteInputs in = f.ReadSiteInputs();
    PictureSheet sheet = SheetHead(f, in, drawing_name);
    sheet.conditions.insert(sheet.conditions.end(), {
        {"尺度", "1/" + f.Edit19.text},
        {"天空図", std::string(typ ? "B" : "A") + " 半径 " + (typ ? f.Edit21.text : f.Edit15.text) + " mm"},
        {"求積", Item(f.RadioGroup2)},
    });
    return sheet;
}

}  // namespace velsorn
