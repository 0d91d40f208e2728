// Left-to-right placement with wrapping; an item wider than the line gets a line of its own.
#include "gui/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace velsorn::gui {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), spacing_(spacing) {}

// The layout owns its items. takeAt(0) returns nullptr once the list is empty, and that ends the
// loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    // An index out of range must give nullptr and not reach QList::takeAt, which requires a valid
    // one; the destructor's loop ends through this line.
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int width = 0, height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        // Spacing goes in only once some width has been counted: widths 50 and 30 with spacing 4
        // give 84.
        width += (width ? spacing_ : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom()).expandedTo(minimumSize());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

// Measuring and placing share this one walk, so the height promised by heightForWidth matches what
// setGeometry then does at the same width.
int FlowLayout::Arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), line_height = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;  // hidden controls take no room
        const QSize hint = item->sizeHint();
        // A widget that wants the whole width (grids, status lines) gets it.
        const bool full = item->widget() && item->widget()->property("fullWidth").toBool();
        const int width = full ? area.width() : std::min(hint.width(), area.width());
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : hint.height();
        // QRect::right() is x + width - 1, hence the + 1. In an area 100 wide from x 0 with
        // spacing 4, a 60 wide item puts the next at 64: 36 more still fits, 37 wraps. The first
        // test stops an item that already starts a line from wrapping again.
        if (x > area.x() && (full || x + width > area.right() + 1)) {
            x = area.x();
            y += line_height + spacing_;
            line_height = 0;
        }
        if (place) item->setGeometry(QRect(QPoint(x, y), QSize(width, height)));
        x += width + spacing_;
        line_height = std::max(line_height, height);
        if (full) {
            x = area.x();
            y += line_height + spacing_;
            line_height = 0;
        }
    }
    const QMargins m = contentsMargins();
    // y is absolute and already holds the top margin through area.y(), so rect.y() is taken off
    // and just the bottom margin is added.
    return y + line_height - rect.y() + m.bottom();
}

}  // namespace velsorn::gui
