// One widget kind for each kind of control of the model, with its texts beside it and its events
// wired to the model's handlers; the main window calls these while it builds its tabs.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "gui/flow_layout.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"

namespace velsorn::gui {
namespace {

// Builds the Qt widget for a control of the model and ties the two together in both directions.
// AddControl picks a builder by the control's type; the builder connects the widget's signals, so
// that input is written to the model before a handler named after the control runs, and puts into
// a Binding a refresh closure that copies the model back into the widget. AddField places the
// widget and appends the Binding to bindings_, with its index in by_name_. The closures hold raw
// pointers to the model's controls, which must therefore outlive the widgets. Slots that a refresh
// could trigger return early while refreshing_ is set.
constexpr int kCellPadding = 12;  // a cell's margins and grid line beside its text

// The preview's spinners and check box sit in the picture's panel, beside the picture.
const std::map<std::string, std::string>& ExtraGroups() {
    // Looked up by control name in AddField and AddUpDown. An entry replaces the control's own
    // group; the page stays the one the control names.
    static const std::map<std::string, std::string> groups = {{"UpDown3", "Panel1"},
                                                              {"UpDown4", "Panel1"},
                                                              {"CheckBox1", "Panel1"},
                                                              {"SpeedButton2", "Panel1"}};
    return groups;
}

// Controls whose right click opens a menu that is not named in the control itself.
const std::map<std::string, std::string>& RightClickMenus() {
    // Only AddButton looks here, so an entry for another kind of control would have no effect.
    static const std::map<std::string, std::string> menus = {{"Button2", "PopupMenu2"}};
    return menus;
}

// setText moves the cursor to the end and drops the undo history, so a refresh in the middle of
// typing must leave an equal text alone.
void SetTextIfChanged(QLineEdit* edit, const std::string& text) {
    const QString t = Q(text);
    if (edit->text() != t) edit->setText(t);
}

// Room for the text, and for a number of a few digits in a field of numbers; a longer value
// widens the field when it comes (a picked angle, "-180.5345").
int EditWidth(const QLineEdit* w, const std::string& text) {
    const QFontMetrics metrics = w->fontMetrics();
    const int text_width = metrics.horizontalAdvance(Q(text));
    // Only the characters are tested, so a lone "-" counts as a number too; an empty text does
    // not.
    const bool number = !text.empty() && text.find_first_not_of("+-.0123456789") == std::string::npos;
    const int number_width = number ? metrics.horizontalAdvance(QStringLiteral("000.00")) : 0;
    // The wider of the two plus 14 pixels for the frame, held within 38 to 200: a number 20 wide
    // where "000.00" takes 36 gives 50, and an empty text gives 14, raised to 38.
    return std::clamp(std::max(text_width, number_width) + 14, 38, 200);
}

}  // namespace

// Places a finished binding and registers it. With a label or a unit the widget is wrapped in a
// row of its own, and that row becomes binding.field; without them the field is the widget itself.
// AddUpDown relies on this difference to find where its arrows can go.
void MainWindow::AddField(Binding binding, int page, const std::string& group) {
    const Control* c = binding.control;
    QWidget* field = binding.widget;
    if (!c->label.empty() || !c->unit.empty()) {
        field = new QWidget;
        auto* h = new QHBoxLayout(field);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(3);
        if (!c->label.empty()) h->addWidget(new QLabel(Q(c->label)));
        h->addWidget(binding.widget);
        if (!c->unit.empty()) h->addWidget(new QLabel(Q(c->unit)));
    }
    binding.field = field;
    // A negative page registers the binding without placing it; AddUpDown passes -1 because it
    // places its arrows itself.
    if (page >= 0) {
        std::string where = group;
        if (auto it = ExtraGroups().find(binding.name); it != ExtraGroups().end()) where = it->second;
        Container(page, where)->layout()->addWidget(field);
    }
    binding.widget->setToolTip(Q(c->hint));
    // The size before push_back is the index of the new entry. An index, unlike a pointer, stays
    // right while bindings_ grows, and the name has to be read before the binding is moved away.
    by_name_[binding.name] = bindings_.size();
    bindings_.push_back(std::move(binding));
}

void MainWindow::AddControl(const std::string& name, const ControlRef& ref) {
    // The variant holds pointers to controls, so get_if returns a pointer to a pointer and each
    // call passes it on dereferenced once. A type that matches no branch gets no widget and no
    // entry in by_name_.
    if (auto* e = std::get_if<Edit*>(&ref)) AddEdit(name, *e);
    else if (auto* l = std::get_if<Label*>(&ref)) AddLabel(name, *l);
    else if (auto* bt = std::get_if<Button*>(&ref)) AddButton(name, *bt);
    else if (auto* cb = std::get_if<CheckBox*>(&ref)) AddCheckBox(name, *cb);
    else if (auto* rg = std::get_if<RadioGroup*>(&ref)) AddRadioGroup(name, *rg);
    else if (auto* co = std::get_if<ComboBox*>(&ref)) AddComboBox(name, *co);
    else if (auto* cl = std::get_if<CheckListBox*>(&ref)) AddCheckListBox(name, *cl);
    else if (auto* ud = std::get_if<UpDown*>(&ref)) AddUpDown(name, *ud);
    else if (auto* sgp = std::get_if<StringGrid*>(&ref)) AddStringGrid(name, *sgp);
    else if (auto* im = std::get_if<Image*>(&ref)) AddImage(name, *im);
    // The page control, the progress bar and the menus are made with the window itself.
}

void MainWindow::AddEdit(const std::string& name, Edit* edit) {
    auto* w = new QLineEdit;
    w->setFixedWidth(EditWidth(w, edit->text));
    w->setReadOnly(edit->read_only);
    // The window sees the field's events before the field does; edit_names_ leads from the widget
    // back to the control's name.
    w->installEventFilter(this);
    edit_names_[w] = name;
    // textEdited comes from the user's typing and not from setText. The model takes the text
    // before the Change handler runs, so the handler reads the new value; the window is refreshed
    // only if RunHandler returns true.
    QObject::connect(w, &QLineEdit::textEdited, this, [this, edit, w, name](const QString& text) {
        if (refreshing_) return;
        edit->text = text.toStdString();
        if (form_.RunHandler(name + "Change")) Refresh();
        (void)w;
    });
    Binding b{name, w, nullptr, edit, {}};
    b.refresh = [edit, w] {
        // The text goes in before the width is measured against it, and both come from edit->text,
        // so a value set by a handler gets its room in the same refresh.
        SetTextIfChanged(w, edit->text);
        // A value longer than the field was made for (a picked angle) widens it, never narrows it.
        if (const int wanted = EditWidth(w, edit->text); wanted > w->width()) w->setFixedWidth(wanted);
        w->setReadOnly(edit->read_only);
    };
    AddField(std::move(b), edit->page, edit->group);
}

void MainWindow::AddLabel(const std::string& name, Label* label) {
    auto* w = new QLabel;
    w->setProperty("fullWidth", true);
    // The label is created empty; its caption first appears when refresh runs.
    Binding b{name, w, nullptr, label, [label, w] { w->setText(Q(label->caption)); }};
    AddField(std::move(b), label->page, label->group);
}

void MainWindow::AddButton(const std::string& name, Button* button) {
    QAbstractButton* w = nullptr;
    // rfind from position 0 is a prefix test: "SpeedButton2" matches, a name with the word further
    // in does not.
    if (name.rfind("SpeedButton", 0) == 0) {
        auto* tool = new QToolButton;
        tool->setAutoRaise(false);
        tool->setFixedHeight(20);
        tool->setIconSize(QSize(12, 12));
        w = tool;
    } else {
        auto* push = new QPushButton;
        // Otherwise Enter pressed elsewhere in a dialog could click this button.
        push->setAutoDefault(false);
        // The caption at building time sets the width for good: 20 pixels of text give 36, raised
        // to 38, and 60 give 76. Refresh changes the text but not the width.
        push->setFixedWidth(std::max(38, push->fontMetrics().horizontalAdvance(Q(button->caption)) + 16));
        w = push;
    }
    // The model's flags are read at the moment of the click, so a button the model has switched
    // off or hidden does nothing even if its widget still takes the click.
    QObject::connect(w, &QAbstractButton::clicked, this, [this, button, name] {
        if (button->enabled && button->visible) Run(name + "Click");
    });
    if (auto it = RightClickMenus().find(name); it != RightClickMenus().end()) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        const std::string menu_name = it->second;
        // The MouseDown handler runs before the menu is looked up and shown, so what it changes in
        // the menu is already there when the menu opens. The position comes in the button's own
        // coordinates and is mapped to the screen.
        QObject::connect(w, &QWidget::customContextMenuRequested, this, [this, w, name, menu_name](QPoint pos) {
            Run(name + "MouseDown");
            const ControlRef m = form_.Find(menu_name);
            if (auto* menu = std::get_if<PopupMenu*>(&m)) ShowPopup(name, **menu, w->mapToGlobal(pos));
        });
    }
    Binding b{name, w, nullptr, button, {}};
    // Marks a button whose Click handler the form does not have.
    b.unbuilt = !form_.HasHandler(name + "Click");
    b.refresh = [this, button, w] {
        // A button without a caption would be blank, so it shows the style's down arrow instead.
        if (button->caption.empty()) {
            w->setText(QString());
            w->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        } else {
            w->setText(Q(button->caption));
        }
    };
    AddField(std::move(b), button->page, button->group);
}

void MainWindow::AddCheckBox(const std::string& name, CheckBox* check) {
    auto* w = new QCheckBox;
    // clicked comes from the user and not from setChecked, so refresh cannot start the handler.
    // The model takes the new state first, because the handler reads it there.
    QObject::connect(w, &QCheckBox::clicked, this, [this, check, name](bool on) {
        check->checked = on;
        Run(name + "Click");
    });
    Binding b{name, w, nullptr, check, {}};
    b.refresh = [check, w] {
        w->setText(Q(check->caption));
        w->setChecked(check->checked);
    };
    AddField(std::move(b), check->page, check->group);
}

void MainWindow::AddRadioGroup(const std::string& name, RadioGroup* radio) {
    auto* box = new QGroupBox(Q(radio->caption));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(4, radio->caption.empty() ? 2 : 0, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    auto* group = new QButtonGroup(box);
    // At least one column, since the loop below divides by this number.
    const int columns = std::max(1, radio->columns);
    for (std::size_t i = 0; i < radio->items.size(); ++i) {
        auto* option = new QRadioButton(Q(radio->items[i]));
        // The button's id is its item's index, which lets idClicked and refresh use radio->index
        // without a translation.
        group->addButton(option, static_cast<int>(i));
        // Items fill row by row: with 3 columns, item 4 lands in row 1, column 1.
        grid->addWidget(option, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
    QObject::connect(group, &QButtonGroup::idClicked, this, [this, radio, name](int id) {
        radio->index = id;
        Run(name + "Click");
    });
    Binding b{name, box, nullptr, radio, {}};
    b.refresh = [radio, group] {
        // button() gives null for an index that has no item, such as -1; then nothing may stay
        // chosen.
        if (QAbstractButton* chosen = group->button(radio->index)) {
            chosen->setChecked(true);
        } else if (QAbstractButton* checked = group->checkedButton()) {
            // An exclusive group does not let its checked button be cleared, so exclusivity is
            // lifted for that one step.
            group->setExclusive(false);
            checked->setChecked(false);
            group->setExclusive(true);
        }
    };
    AddField(std::move(b), radio->page, radio->group);
}

void MainWindow::AddComboBox(const std::string& name, ComboBox* combo) {
    auto* w = new QComboBox;
    w->setEditable(true);
    // Without this, Enter on a typed text would add it to the widget's list, which would then
    // differ from combo->items.
    w->setInsertPolicy(QComboBox::NoInsert);
    w->setFixedWidth(150);
    QObject::connect(w, &QComboBox::activated, this, [this, combo, name](int index) {
        // The index is checked against the model's list, which may have changed since the widget
        // was last filled.
        if (index < 0 || index >= static_cast<int>(combo->items.size())) return;
        combo->index = index;
        combo->text = combo->items[index];
        Run(name + "Change");
    });
    QObject::connect(w->lineEdit(), &QLineEdit::textEdited, this, [this, combo, name](const QString& text) {
        combo->text = text.toStdString();
        combo->index = -1;
        // A typed text that equals an item selects it, otherwise the index stays -1. The loop runs
        // to the end, so of equal items the last wins: "A" typed against A, B, A gives 2.
        for (std::size_t k = 0; k < combo->items.size(); ++k)
            if (combo->items[k] == combo->text) combo->index = static_cast<int>(k);
        Run(name + "Change");
    });
    Binding b{name, w, nullptr, combo, {}};
    b.refresh = [combo, w] {
        w->setMaxVisibleItems(combo->drop_down_count);
        // The list is rebuilt only when count or texts differ, because clear() also throws away
        // the current choice and the edit's text.
        bool same = w->count() == static_cast<int>(combo->items.size());
        for (int i = 0; same && i < w->count(); ++i) same = w->itemText(i) == Q(combo->items[i]);
        if (!same) {
            w->clear();
            for (const std::string& item : combo->items) w->addItem(Q(item));
        }
        // Must follow the rebuild: adding the first item to an empty combo box makes it current
        // and puts its text into the edit.
        if (w->currentText() != Q(combo->text)) w->setEditText(Q(combo->text));
    };
    AddField(std::move(b), combo->page, combo->group);
}

void MainWindow::AddCheckListBox(const std::string& name, CheckListBox* list) {
    auto* w = new QListWidget;
    w->setFlow(QListView::TopToBottom);
    w->setWrapping(list->columns > 1);
    w->setResizeMode(QListView::Adjust);
    w->setUniformItemSizes(true);
    w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const std::string& item : list->items) {
        auto* entry = new QListWidgetItem(Q(item), w);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // An item shows its check box only once it has a check state. This happens before
        // itemChanged is connected, so filling the list runs no handler.
        entry->setCheckState(Qt::Checked);
    }
    // Division rounded up: 7 items in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows =
        (static_cast<int>(list->items.size()) + std::max(1, list->columns) - 1) / std::max(1, list->columns);
    // An empty list has no row to measure and reports -1; 16 pixels is the least height in either
    // case.
    const int row_height = std::max(16, w->sizeHintForRow(0));
    w->setGridSize(QSize(64, row_height));
    // The items flow downwards, so the fixed height decides where a column breaks. Three columns
    // and three rows of 16 give 200 by 56, the 8 leaving room for the frame.
    w->setFixedSize(64 * std::max(1, list->columns) + 8, rows * row_height + 8);
    QObject::connect(w, &QListWidget::itemChanged, this, [this, list, w, name](QListWidgetItem* item) {
        // itemChanged also fires for setCheckState, which refresh calls; without this test a
        // refresh would run the Click handler.
        if (refreshing_) return;
        const int i = w->row(item);
        if (i < 0 || i >= static_cast<int>(list->checked.size())) return;
        list->checked[i] = item->checkState() == Qt::Checked;
        list->index = i;
        Run(name + "Click");
    });
    Binding b{name, w, nullptr, list, {}};
    b.refresh = [list, w] {
        // Stops at the shorter of the two lists, so neither is read past its end.
        for (int i = 0; i < w->count() && i < static_cast<int>(list->checked.size()); ++i)
            w->item(i)->setCheckState(list->checked[i] ? Qt::Checked : Qt::Unchecked);
    };
    AddField(std::move(b), list->page, list->group);
}

void MainWindow::AddUpDown(const std::string& name, UpDown* spin) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    QToolButton* arrows[2];
    for (int k = 0; k < 2; ++k) {
        // The first arrow steps back (left or down), the second forward (right or up).
        const bool next = k == 1;
        auto* arrow = new QToolButton;
        arrow->setArrowType(spin->horizontal ? (next ? Qt::RightArrow : Qt::LeftArrow)
                                             : (next ? Qt::UpArrow : Qt::DownArrow));
        arrow->setFixedSize(14, 18);
        // Holding an arrow down sends clicked again and again, so each repeat runs the whole slot
        // below.
        arrow->setAutoRepeat(true);
        h->addWidget(arrow);
        arrows[k] = arrow;
        QObject::connect(arrow, &QToolButton::clicked, this, [this, spin, name, next] {
            if (!spin->enabled) return;
            // These two pass a direction to the form's own methods through Act; the position is
            // not stepped here.
            if (name == "UpDown3" || name == "UpDown4") {
                Act([this, name, next] {
                    if (name == "UpDown3") form_.UpDown3Click(next);
                    else form_.UpDown4Click(next);
                });
                return;
            }
            TForm1::SetPosition(*spin, spin->position + (next ? 1 : -1));
            // The position has already moved, so it must be shown even when Run returns false.
            if (!Run(name + "Click")) Refresh();
        });
    }
    Binding b{name, w, nullptr, spin, {}};
    // Registers the spinner first, so that bindings_.back() below is its own entry; nothing may be
    // appended to bindings_ before the end of this method.
    AddField(std::move(b), -1, "");
    // A spinner with an edit sits right after it; the preview's turn on their own.
    QWidget* beside = nullptr;
    // The edit must have been added before its spinner. If by_name_ does not know it yet, the
    // spinner is placed on its own, provided it has a page.
    if (spin->associate) {
        if (auto it = by_name_.find(spin->associate->name); it != by_name_.end()) beside = bindings_[it->second].field;
    }
    // A layout here means the field is already a row, so the arrows go to its end, behind a unit
    // if there is one.
    if (beside && beside->layout()) {
        beside->layout()->addWidget(w);
    } else if (beside) {
        // The edit had no texts around it: give it a row to share with the arrows.
        Binding& edit_binding = bindings_[by_name_[spin->associate->name]];
        auto* row = new QWidget;
        auto* rh = new QHBoxLayout(row);
        rh->setContentsMargins(0, 0, 0, 0);
        rh->setSpacing(0);
        QLayout* parent_layout = beside->parentWidget()->layout();
        const int at = parent_layout->indexOf(beside);
        // The cast is unchecked and relies on the edit's container being laid out by a FlowLayout.
        auto* flow = static_cast<FlowLayout*>(parent_layout);
        QLayoutItem* taken = flow->takeAt(at);
        // takeAt hands over the layout item, which has to be deleted; the edit it pointed to lives
        // on and moves into the new row.
        delete taken;
        rh->addWidget(beside);
        rh->addWidget(w);
        flow->addWidget(row);
        // The edit's field is now the whole row, so whatever acts on the field takes in the arrows
        // too, and a later spinner would find a layout here.
        edit_binding.field = row;
    } else if (spin->page >= 0) {
        auto* row = new QWidget;
        auto* rh = new QHBoxLayout(row);
        rh->setContentsMargins(0, 0, 0, 0);
        rh->setSpacing(3);
        rh->addWidget(w);  // what it turns is told by its tooltip
        std::string where = spin->group;
        if (auto it = ExtraGroups().find(name); it != ExtraGroups().end()) where = it->second;
        Container(spin->page, where)->layout()->addWidget(row);
        bindings_.back().field = row;
    }
    // Each arrow goes grey at its own end: with min 0, max 5 and position 0 the back arrow is off
    // and the forward arrow on.
    bindings_.back().refresh = [spin, arrows0 = arrows[0], arrows1 = arrows[1]] {
        arrows0->setEnabled(spin->enabled && spin->position > spin->min);
        arrows1->setEnabled(spin->enabled && spin->position < spin->max);
    };
    // The preview's spinners turn by steps of their own and never stop at an end.
    if (name == "UpDown3" || name == "UpDown4")
        bindings_.back().refresh = [spin, arrows0 = arrows[0], arrows1 = arrows[1]] {
            arrows0->setEnabled(spin->enabled);
            arrows1->setEnabled(spin->enabled);
        };
}

void MainWindow::AddStringGrid(const std::string& name, StringGrid* grid) {
    auto* w = new QTableWidget;
    w->setProperty("fullWidth", true);
    // X, Y, the name (and the plane) are typed into their cells; the results are not.
    w->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    w->setSelectionBehavior(QAbstractItemView::SelectItems);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    w->verticalHeader()->setVisible(false);
    w->verticalHeader()->setDefaultSectionSize(18);
    w->horizontalHeader()->setFixedHeight(20);
    w->setFixedHeight(120);
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(w, &QTableWidget::currentCellChanged, this, [this, grid, name](int row, int col, int, int) {
        // The table has no current cell when the row is -1. Its rows leave out the fixed ones:
        // with one fixed row, table row 2 is grid row 3.
        if (refreshing_ || row < 0) return;
        grid->row = row + grid->fixed_rows;
        grid->col = std::max(col, 0);
        Run(name + "Click");
    });
    QObject::connect(w, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem* item) {
        // Refresh fills the cells through setText and setFlags, which fire this signal as well.
        if (refreshing_) return;
        // The form decides what becomes of the typed text; the refresh after it shows the cell as
        // the grid now holds it.
        form_.EditGridCell(*grid, item->column(), item->row() + grid->fixed_rows, item->text().toStdString());
        Refresh();
    });
    w->installEventFilter(this);
    grid_names_[w] = name;
    QObject::connect(w, &QWidget::customContextMenuRequested, this, [this, grid, w, name](QPoint pos) {
        form_.sg = grid;
        Run(name + "MouseDown");
        // The menu's name is read at the click, after the MouseDown handler has run.
        const ControlRef m = form_.Find(grid->popup_menu);
        // A table reports the position in its viewport's coordinates, so the viewport and not the
        // table maps it to the screen.
        if (auto* menu = std::get_if<PopupMenu*>(&m)) ShowPopup(name, **menu, w->viewport()->mapToGlobal(pos));
    });
    // Columns the user has sized keep that width; the others are as wide as their texts.
    auto user_widths = std::make_shared<std::map<int, int>>();
    // Set while refresh sizes the columns, so that those changes are not stored as the user's.
    // Both values are shared pointers because the header's slot and the refresh closure use them
    // long after this method has returned.
    auto sizing = std::make_shared<bool>(false);
    QObject::connect(w->horizontalHeader(), &QHeaderView::sectionResized, this,
                     [user_widths, sizing](int column, int, int width) {
                         if (!*sizing) (*user_widths)[column] = width;
                     });
    Binding b{name, w, nullptr, grid, {}};
    b.refresh = [this, grid, w, user_widths, sizing] {
        // The header stands for the fixed rows, so table row 0 is grid row fixed.
        const int fixed = std::clamp(grid->fixed_rows, 0, grid->row_count);
        if (w->columnCount() != grid->col_count) w->setColumnCount(grid->col_count);
        // After the last point one empty row more, to type the next one into.
        const int last = grid->row_count - 1;
        // The extra row appears only when column 1 or 2 of the last row has text. With 1 fixed row
        // of 4 and the last one filled, the table gets 4 - 1 + 1 = 4 rows, for grid rows 1 to 4;
        // Cell is then asked for row 4, one past the grid's last.
        const bool typing_row = last >= fixed && !(grid->Cell(1, last).empty() && grid->Cell(2, last).empty());
        const int rows = grid->row_count - fixed + (typing_row ? 1 : 0);
        if (w->rowCount() != rows) w->setRowCount(rows);
        const int editable = form_.GridLastEditableColumn(*grid);
        *sizing = true;
        const QFontMetrics cell_metrics = w->fontMetrics();
        const QFontMetrics head_metrics = w->horizontalHeader()->fontMetrics();
        for (int c = 0; c < grid->col_count; ++c) {
            // Without a fixed row there is no heading text, so the columns are numbered from 0.
            const QString head = fixed > 0 ? Q(grid->Cell(c, 0)) : QString::number(c);
            QTableWidgetItem* h = w->horizontalHeaderItem(c);
            if (!h) w->setHorizontalHeaderItem(c, h = new QTableWidgetItem);
            if (h->text() != head) h->setText(head);
            int width = c < static_cast<int>(grid->col_widths.size()) ? grid->col_widths[c] : grid->default_col_width;
            // The set width is a minimum that the heading and then each cell can raise: 40 becomes
            // 62 for a text 50 pixels wide.
            width = std::max(width, head_metrics.horizontalAdvance(head) + kCellPadding);
            // Column 0 can be selected but not typed into, whatever the form answers.
            const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled |
                                        (c >= 1 && c <= editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
            for (int r = fixed; r < fixed + rows; ++r) {
                QTableWidgetItem* item = w->item(r - fixed, c);
                const QString text = Q(grid->Cell(c, r));
                if (!text.isEmpty()) width = std::max(width, cell_metrics.horizontalAdvance(text) + kCellPadding);
                // Items are made on first need, then belong to the table and are reused; equal
                // texts and flags are left alone, which saves needless change signals.
                if (!item) w->setItem(r - fixed, c, item = new QTableWidgetItem);
                if (item->text() != text) item->setText(text);
                if (item->flags() != flags) item->setFlags(flags);
            }
            // The user's width wins even where it is narrower than the texts.
            if (const auto user = user_widths->find(c); user != user_widths->end()) width = user->second;
            if (w->columnWidth(c) != width) w->setColumnWidth(c, width);
        }
        *sizing = false;
        // A grid row among the fixed ones gives a negative number, and the table's current cell
        // then stays where it is.
        const int row = grid->row - fixed;
        if (row >= 0 && row < w->rowCount() && w->currentRow() != row)
            w->setCurrentCell(row, std::clamp(grid->col, 0, std::max(0, grid->col_count - 1)));
    };
    AddField(std::move(b), grid->page, grid->group);
}

void MainWindow::AddImage(const std::string& name, Image* image) {
    auto* w = new QLabel;
    w->setFixedSize(image->width, image->height);
    Binding b{name, w, nullptr, image, {}};
    // shown lives inside the closure and holds the pixels last taken over, so an unchanged picture
    // costs one comparison and no conversion.
    b.refresh = [image, w, shown = std::vector<std::uint32_t>()]() mutable {
        if (shown == image->pixels) return;
        // Taken over before the size test, so a buffer that is too short is not tried again until
        // the pixels change.
        shown = image->pixels;
        if (image->width <= 0 || image->height <= 0 ||
            shown.size() < static_cast<std::size_t>(image->width) * image->height)
            return;
        // QImage only points into shown here and does not copy it. Each pixel is one 32-bit value,
        // so a row of 100 pixels is 400 bytes; the test above makes sure that all rows are there.
        const QImage picture(reinterpret_cast<const uchar*>(shown.data()), image->width, image->height,
                             image->width * 4, QImage::Format_ARGB32);
        // copy() gives the picture memory of its own, independent of shown, which the next change
        // overwrites.
        w->setPixmap(QPixmap::fromImage(picture.copy()));
    };
    AddField(std::move(b), image->page, image->group);
}

}  // namespace velsorn::gui
