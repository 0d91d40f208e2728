// What the drawing window shows besides the drawing itself: the layer list that hides layers in
// this view only, the marks on entities being selected or just acquired, and the view fitted to
// what a run drew.
#include <QDockWidget>
#include <QListWidget>
#include <QTimer>

#include "cad/names.h"
#include "cad/selection.h"
#include "gui/drawing_canvas.h"
#include "gui/drawing_window.h"
#include "gui/qt_text.h"
#include "picture/drawing_extents.h"

namespace velsorn::gui {

void DrawingWindow::BuildLayerList() {
    auto* dock = new QDockWidget(QStringLiteral("画層"), this);
    dock->setObjectName(QStringLiteral("layers"));
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    layer_list_ = new QListWidget(dock);
    layer_list_->setToolTip(QStringLiteral("チェックを外した画層はこの画面に表示しません (図面は変わりません)"));
    dock->setWidget(layer_list_);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    // A narrow column: the drawing keeps most of the window.
    resizeDocks({dock}, {140}, Qt::Horizontal);
    QObject::connect(layer_list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const std::string name = cad::UpperName(item->data(Qt::UserRole).toString().toStdString());
        if (item->checkState() == Qt::Checked) hidden_layers_.erase(name);
        else hidden_layers_.insert(name);
        painted_doc_ = nullptr;
        canvas_->update();
    });
}

void DrawingWindow::RefreshLayerList() {
    const cad::Drawing* d = drawing();
    QStringList names;
    if (d)
        for (const cad::Layer& l : d->layers) names << Q(l.name);
    if (names == listed_layers_) return;
    listed_layers_ = names;
    const bool was_blocked = layer_list_->blockSignals(true);
    layer_list_->clear();
    for (const cad::Layer& l : d ? d->layers : std::vector<cad::Layer>{}) {
        auto* item = new QListWidgetItem(Q(l.name), layer_list_);
        item->setData(Qt::UserRole, Q(l.name));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(hidden_layers_.count(cad::UpperName(l.name)) ? Qt::Unchecked : Qt::Checked);
        // A layer the drawing itself has off or frozen stays hidden: the list only hides more.
        if (l.color < 0 || l.frozen) {
            item->setText(Q(l.name) + QStringLiteral(" (オフ)"));
            item->setFlags(Qt::ItemIsUserCheckable);
        }
    }
    layer_list_->blockSignals(was_blocked);
}

void DrawingWindow::SetLayerShown(const std::string& layer, bool shown) {
    for (int i = 0; i < layer_list_->count(); ++i) {
        QListWidgetItem* item = layer_list_->item(i);
        if (cad::SameName(item->data(Qt::UserRole).toString().toStdString(), layer))
            item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
}

bool DrawingWindow::LayerShown(const std::string& layer) const {
    return hidden_layers_.count(cad::UpperName(layer)) == 0;
}

const cad::Drawing* DrawingWindow::PaintedDrawing() const {
    const auto doc = cad_->document();
    if (!doc) return nullptr;
    if (hidden_layers_.empty()) return &doc->drawing();
    // The drawing as painted: the hidden layers turned off in a copy, made again only when the
    // drawing or the list changed.
    if (painted_doc_ != doc.get() || painted_changes_ != doc->changes()) {
        painted_ = doc->drawing();
        for (cad::Layer& l : painted_.layers)
            if (hidden_layers_.count(cad::UpperName(l.name)) && l.color > 0) l.color = -l.color;
        painted_doc_ = doc.get();
        painted_changes_ = doc->changes();
    }
    return &painted_;
}

void DrawingWindow::Mark(std::vector<cad::Handle> handles, int milliseconds) {
    marked_ = std::move(handles);
    mark_serial_++;
    if (milliseconds > 0) {
        QTimer::singleShot(milliseconds, this, [this, serial = mark_serial_] {
            if (serial != mark_serial_) return;
            marked_.clear();
            canvas_->update();
        });
    }
    canvas_->update();
}

std::vector<cad::Handle> DrawingWindow::Marked() const {
    if (request_.kind != Request::Selection) return marked_;
    // While selecting: what the picks and boxes so far have found.
    std::vector<cad::Handle> found;
    const cad::Drawing* d = drawing();
    if (!d) return found;
    for (const host::ScreenSelection& s : request_.selection)
        for (cad::Handle h : cad::ResolveScreenSelection(*d, s, {})) found.push_back(h);
    for (const std::string& text : request_.handles) found.push_back(std::stoull(text, nullptr, 16));
    return found;
}

void DrawingWindow::FitEntitiesFrom(std::size_t first) {
    const cad::Drawing* d = drawing();
    if (!d || first >= d->model_space.size()) return;
    cad::Drawing part;
    part.layers = d->layers;
    part.linetypes = d->linetypes;
    part.blocks = d->blocks;
    part.model_space.assign(d->model_space.begin() + static_cast<std::ptrdiff_t>(first), d->model_space.end());
    Bounds2 box = DrawingExtents(part, canvas_->painter.Measure());
    if (box.Empty()) return;
    canvas_->FitTo(box);
}

}  // namespace velsorn::gui
