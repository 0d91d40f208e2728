// The main window's widgets, made generically from the model's control list: each kind of control
// has one widget kind, its texts beside it, its events wired to the model's handlers.
#include "gui/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/app_title.h"
#include "gui/flow_layout.h"

namespace velsorn::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Message texts use CR LF as the original's message boxes did.
QString MessageText(const std::string& s) {
    QString text = Q(s);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// The preview's spinners and check box sit in the picture's panel, beside the picture.
const std::map<std::string, std::string>& ExtraGroups() {
    static const std::map<std::string, std::string> groups = {
        {"UpDown3", "Panel1"}, {"UpDown4", "Panel1"}, {"CheckBox1", "Panel1"}, {"SpeedButton2", "Panel1"}};
    return groups;
}

// Controls whose right click opens a menu that is not named in the control itself.
const std::map<std::string, std::string>& RightClickMenus() {
    static const std::map<std::string, std::string> menus = {{"Button2", "PopupMenu2"}};
    return menus;
}

void SetTextIfChanged(QLineEdit* edit, const std::string& text) {
    const QString t = Q(text);
    if (edit->text() != t) edit->setText(t);
}

}  // namespace

void QtUserInterface::MessageBox(const std::string&, const std::string& caption, const std::string& text) {
    if (message_sink) {
        message_sink(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, Q(caption), MessageText(text), QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void QtUserInterface::ProcessMessages() {
    QCoreApplication::processEvents();
    if (after_events) after_events();
}

ScreenArea QtUserInterface::Screen() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect r = screen->availableGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void QtUserInterface::SetClipboardText(const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(Q(text));
}

MainWindow::MainWindow(TForm1& form, QtUserInterface& ui) : form_(form), ui_(ui) {
    setWindowTitle(Q(form_.Caption));
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    if (form_.StayOnTop) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    Build();
    setFixedSize(TForm1::kClientWidth, TForm1::kClientHeight);
    move(form_.Left, form_.Top);
    ui_.parent = this;
    Refresh();
}

void MainWindow::Build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(2);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    // Seven tabs share the window's width.
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 4px; margin: 0; }"));
    tabs_->tabBar()->setExpanding(false);
    outer->addWidget(tabs_, 1);
    for (const TabSheet& sheet : form_.PageControl1.pages) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* page = new QWidget;
        auto* columns = new QHBoxLayout(page);
        columns->setContentsMargins(3, 3, 3, 3);
        columns->setSpacing(4);
        auto* left = new QWidget;
        left->setLayout(new FlowLayout(nullptr, 4));
        left->layout()->setContentsMargins(0, 0, 0, 0);
        columns->addWidget(left, 1, Qt::AlignTop);
        scroll->setWidget(page);
        tabs_->addTab(scroll, Q(sheet.caption));
        pages_.push_back(page);
        page->setProperty("left", QVariant::fromValue<QObject*>(left));
    }
    QObject::connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (refreshing_ || index < 0) return;
        form_.PageControl1.active_page = index;
        Run("PageControl1Change");
    });

    for (const auto& [name, ref] : form_.Controls()) AddControl(name, ref);

    // The information group of the last tab.
    if (!pages_.empty()) {
        auto* info = qobject_cast<QGroupBox*>(Container(static_cast<int>(pages_.size()) - 1, "情報"));
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel;
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
        h->addWidget(icon, 0, Qt::AlignTop);
        QStringList lines;
        for (const std::string& line : form_.InfoLines) lines << Q(line);
        h->addWidget(new QLabel(lines.join('\n')));
        info->layout()->addWidget(row);
    }

    auto* bar = new QProgressBar(this);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    outer->addWidget(bar);
    Binding b{"ProgressBar1", bar, bar, &form_.ProgressBar1, {}};
    b.refresh = [this, bar] {
        const ProgressBar& p = form_.ProgressBar1;
        bar->setRange(p.min, std::max(p.min, p.max));
        bar->setValue(std::clamp(p.position, p.min, std::max(p.min, p.max)));
    };
    by_name_[b.name] = bindings_.size();
    bindings_.push_back(std::move(b));
}

QWidget* MainWindow::PageArea(int page) {
    return qobject_cast<QWidget*>(pages_.at(page)->property("left").value<QObject*>());
}

QWidget* MainWindow::Container(int page, const std::string& group) {
    if (group.empty()) return PageArea(page);
    const auto key = std::make_pair(page, group);
    if (auto it = groups_.find(key); it != groups_.end()) return it->second;
    QWidget* box = nullptr;
    const bool panel = group.rfind("Panel", 0) == 0;
    if (panel) {
        auto* frame = new QFrame;
        frame->setFrameShape(QFrame::StyledPanel);
        box = frame;
    } else {
        box = new QGroupBox(Q(group));
    }
    auto* flow = new FlowLayout(box, 3);
    flow->setContentsMargins(panel ? 3 : 4, panel ? 3 : 2, panel ? 3 : 4, panel ? 3 : 4);
    if (panel) {
        // A panel (the preview) stands in its own column on the right of the page.
        box->setFixedWidth(160);
        static_cast<QHBoxLayout*>(pages_.at(page)->layout())->addWidget(box, 0, Qt::AlignTop);
    } else {
        PageArea(page)->layout()->addWidget(box);
    }
    groups_[key] = box;
    return box;
}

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
    if (page >= 0) {
        std::string where = group;
        if (auto it = ExtraGroups().find(binding.name); it != ExtraGroups().end()) where = it->second;
        Container(page, where)->layout()->addWidget(field);
    }
    binding.widget->setToolTip(Q(c->hint));
    by_name_[binding.name] = bindings_.size();
    bindings_.push_back(std::move(binding));
}

void MainWindow::AddControl(const std::string& name, const ControlRef& ref) {
    if (auto* e = std::get_if<Edit*>(&ref)) {
        Edit* edit = *e;
        auto* w = new QLineEdit;
        const int text_width = w->fontMetrics().horizontalAdvance(Q(edit->text));
        w->setFixedWidth(std::clamp(text_width + 14, 38, 118));
        w->setReadOnly(edit->read_only);
        w->installEventFilter(this);
        edit_names_[w] = name;
        QObject::connect(w, &QLineEdit::textEdited, this, [this, edit, w, name](const QString& text) {
            if (refreshing_) return;
            edit->text = text.toStdString();
            if (form_.RunHandler(name + "Change")) Refresh();
            (void)w;
        });
        Binding b{name, w, nullptr, edit, {}};
        b.refresh = [edit, w] {
            SetTextIfChanged(w, edit->text);
            w->setReadOnly(edit->read_only);
        };
        AddField(std::move(b), edit->page, edit->group);
    } else if (auto* l = std::get_if<Label*>(&ref)) {
        Label* label = *l;
        auto* w = new QLabel;
        w->setProperty("fullWidth", true);
        Binding b{name, w, nullptr, label, [label, w] { w->setText(Q(label->caption)); }};
        AddField(std::move(b), label->page, label->group);
    } else if (auto* bt = std::get_if<Button*>(&ref)) {
        Button* button = *bt;
        QAbstractButton* w = nullptr;
        if (name.rfind("SpeedButton", 0) == 0) {
            auto* tool = new QToolButton;
            tool->setAutoRaise(false);
            tool->setFixedHeight(20);
            tool->setIconSize(QSize(12, 12));
            w = tool;
        } else {
            auto* push = new QPushButton;
            push->setAutoDefault(false);
            push->setFixedWidth(std::max(38, push->fontMetrics().horizontalAdvance(Q(button->caption)) + 16));
            w = push;
        }
        QObject::connect(w, &QAbstractButton::clicked, this, [this, button, name] {
            if (button->enabled && button->visible) Run(name + "Click");
        });
        if (auto it = RightClickMenus().find(name); it != RightClickMenus().end()) {
            w->setContextMenuPolicy(Qt::CustomContextMenu);
            const std::string menu_name = it->second;
            QObject::connect(w, &QWidget::customContextMenuRequested, this, [this, w, name, menu_name](QPoint pos) {
                Run(name + "MouseDown");
                const ControlRef m = form_.Find(menu_name);
                if (auto* menu = std::get_if<PopupMenu*>(&m)) ShowPopup(name, **menu, w->mapToGlobal(pos));
            });
        }
        Binding b{name, w, nullptr, button, {}};
        b.refresh = [this, button, w] {
            if (button->caption.empty()) {
                w->setText(QString());
                w->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
            } else {
                w->setText(Q(button->caption));
            }
        };
        AddField(std::move(b), button->page, button->group);
    } else if (auto* cb = std::get_if<CheckBox*>(&ref)) {
        CheckBox* check = *cb;
        auto* w = new QCheckBox;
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
    } else if (auto* rg = std::get_if<RadioGroup*>(&ref)) {
        RadioGroup* radio = *rg;
        auto* box = new QGroupBox(Q(radio->caption));
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(4, radio->caption.empty() ? 2 : 0, 4, 2);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(0);
        auto* group = new QButtonGroup(box);
        const int columns = std::max(1, radio->columns);
        for (std::size_t i = 0; i < radio->items.size(); ++i) {
            auto* option = new QRadioButton(Q(radio->items[i]));
            group->addButton(option, static_cast<int>(i));
            grid->addWidget(option, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        }
        QObject::connect(group, &QButtonGroup::idClicked, this, [this, radio, name](int id) {
            radio->index = id;
            Run(name + "Click");
        });
        Binding b{name, box, nullptr, radio, {}};
        b.refresh = [radio, group] {
            if (QAbstractButton* chosen = group->button(radio->index)) {
                chosen->setChecked(true);
            } else if (QAbstractButton* checked = group->checkedButton()) {
                group->setExclusive(false);
                checked->setChecked(false);
                group->setExclusive(true);
            }
        };
        AddField(std::move(b), radio->page, radio->group);
    } else if (auto* co = std::get_if<ComboBox*>(&ref)) {
        ComboBox* combo = *co;
        auto* w = new QComboBox;
        w->setEditable(true);
        w->setInsertPolicy(QComboBox::NoInsert);
        w->setFixedWidth(150);
        QObject::connect(w, &QComboBox::activated, this, [this, combo, name](int index) {
            if (index < 0 || index >= static_cast<int>(combo->items.size())) return;
            combo->index = index;
            combo->text = combo->items[index];
            Run(name + "Change");
        });
        QObject::connect(w->lineEdit(), &QLineEdit::textEdited, this, [this, combo, name](const QString& text) {
            combo->text = text.toStdString();
            combo->index = -1;
            for (std::size_t k = 0; k < combo->items.size(); ++k)
                if (combo->items[k] == combo->text) combo->index = static_cast<int>(k);
            Run(name + "Change");
        });
        Binding b{name, w, nullptr, combo, {}};
        b.refresh = [combo, w] {
            w->setMaxVisibleItems(combo->drop_down_count);
            bool same = w->count() == static_cast<int>(combo->items.size());
            for (int i = 0; same && i < w->count(); ++i) same = w->itemText(i) == Q(combo->items[i]);
            if (!same) {
                w->clear();
                for (const std::string& item : combo->items) w->addItem(Q(item));
            }
            if (w->currentText() != Q(combo->text)) w->setEditText(Q(combo->text));
        };
        AddField(std::move(b), combo->page, combo->group);
    } else if (auto* cl = std::get_if<CheckListBox*>(&ref)) {
        CheckListBox* list = *cl;
        auto* w = new QListWidget;
        w->setFlow(QListView::TopToBottom);
        w->setWrapping(list->columns > 1);
        w->setResizeMode(QListView::Adjust);
        w->setUniformItemSizes(true);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (const std::string& item : list->items) {
            auto* entry = new QListWidgetItem(Q(item), w);
            entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            entry->setCheckState(Qt::Checked);
        }
        const int rows = (static_cast<int>(list->items.size()) + std::max(1, list->columns) - 1) /
                         std::max(1, list->columns);
        const int row_height = std::max(16, w->sizeHintForRow(0));
        w->setGridSize(QSize(64, row_height));
        w->setFixedSize(64 * std::max(1, list->columns) + 8, rows * row_height + 8);
        QObject::connect(w, &QListWidget::itemChanged, this, [this, list, w, name](QListWidgetItem* item) {
            if (refreshing_) return;
            const int i = w->row(item);
            if (i < 0 || i >= static_cast<int>(list->checked.size())) return;
            list->checked[i] = item->checkState() == Qt::Checked;
            list->index = i;
            Run(name + "Click");
        });
        Binding b{name, w, nullptr, list, {}};
        b.refresh = [list, w] {
            for (int i = 0; i < w->count() && i < static_cast<int>(list->checked.size()); ++i)
                w->item(i)->setCheckState(list->checked[i] ? Qt::Checked : Qt::Unchecked);
        };
        AddField(std::move(b), list->page, list->group);
    } else if (auto* ud = std::get_if<UpDown*>(&ref)) {
        UpDown* spin = *ud;
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        QToolButton* arrows[2];
        for (int k = 0; k < 2; ++k) {
            const bool next = k == 1;
            auto* arrow = new QToolButton;
            arrow->setArrowType(spin->horizontal ? (next ? Qt::RightArrow : Qt::LeftArrow)
                                                 : (next ? Qt::UpArrow : Qt::DownArrow));
            arrow->setFixedSize(14, 18);
            arrow->setAutoRepeat(true);
            h->addWidget(arrow);
            arrows[k] = arrow;
            QObject::connect(arrow, &QToolButton::clicked, this, [this, spin, name, next] {
                if (!spin->enabled) return;
                if (name == "UpDown3" || name == "UpDown4") {
                    Act([this, name, next] {
                        if (name == "UpDown3") form_.UpDown3Click(next);
                        else form_.UpDown4Click(next);
                    });
                    return;
                }
                TForm1::SetPosition(*spin, spin->position + (next ? 1 : -1));
                if (!Run(name + "Click")) Refresh();
            });
        }
        Binding b{name, w, nullptr, spin, {}};
        AddField(std::move(b), -1, "");
        // A spinner with an edit sits right after it; the preview's turn on their own.
        QWidget* beside = nullptr;
        if (spin->associate) {
            if (auto it = by_name_.find(spin->associate->name); it != by_name_.end())
                beside = bindings_[it->second].field;
        }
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
            auto* flow = static_cast<FlowLayout*>(parent_layout);
            QLayoutItem* taken = flow->takeAt(at);
            delete taken;
            rh->addWidget(beside);
            rh->addWidget(w);
            flow->addWidget(row);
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
    } else if (auto* sgp = std::get_if<StringGrid*>(&ref)) {
        StringGrid* grid = *sgp;
        auto* w = new QTableWidget;
        w->setProperty("fullWidth", true);
        w->setEditTriggers(QAbstractItemView::NoEditTriggers);
        w->setSelectionBehavior(QAbstractItemView::SelectRows);
        w->setSelectionMode(QAbstractItemView::SingleSelection);
        w->verticalHeader()->setVisible(false);
        w->verticalHeader()->setDefaultSectionSize(18);
        w->horizontalHeader()->setFixedHeight(20);
        w->setFixedHeight(120);
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(w, &QTableWidget::currentCellChanged, this,
                         [this, grid, name](int row, int col, int, int) {
                             if (refreshing_ || row < 0) return;
                             grid->row = row + grid->fixed_rows;
                             grid->col = std::max(col, 0);
                             Run(name + "Click");
                         });
        QObject::connect(w, &QWidget::customContextMenuRequested, this, [this, grid, w, name](QPoint pos) {
            form_.sg = grid;
            Run(name + "MouseDown");
            const ControlRef m = form_.Find(grid->popup_menu);
            if (auto* menu = std::get_if<PopupMenu*>(&m)) ShowPopup(name, **menu, w->viewport()->mapToGlobal(pos));
        });
        Binding b{name, w, nullptr, grid, {}};
        b.refresh = [grid, w] {
            const int fixed = std::clamp(grid->fixed_rows, 0, grid->row_count);
            if (w->columnCount() != grid->col_count) w->setColumnCount(grid->col_count);
            if (w->rowCount() != grid->row_count - fixed) w->setRowCount(grid->row_count - fixed);
            for (int c = 0; c < grid->col_count; ++c) {
                const QString head = fixed > 0 ? Q(grid->Cell(c, 0)) : QString::number(c);
                QTableWidgetItem* h = w->horizontalHeaderItem(c);
                if (!h) w->setHorizontalHeaderItem(c, h = new QTableWidgetItem);
                if (h->text() != head) h->setText(head);
                const int width = c < static_cast<int>(grid->col_widths.size()) ? grid->col_widths[c]
                                                                                 : grid->default_col_width;
                if (w->columnWidth(c) != width) w->setColumnWidth(c, width);
                for (int r = fixed; r < grid->row_count; ++r) {
                    QTableWidgetItem* item = w->item(r - fixed, c);
                    const QString text = Q(grid->Cell(c, r));
                    if (!item) {
                        if (text.isEmpty()) continue;
                        w->setItem(r - fixed, c, item = new QTableWidgetItem);
                    }
                    if (item->text() != text) item->setText(text);
                }
            }
            const int row = grid->row - fixed;
            if (row >= 0 && row < w->rowCount() && w->currentRow() != row)
                w->setCurrentCell(row, std::clamp(grid->col, 0, std::max(0, grid->col_count - 1)));
        };
        AddField(std::move(b), grid->page, grid->group);
    } else if (auto* im = std::get_if<Image*>(&ref)) {
        Image* image = *im;
        auto* w = new QLabel;
        w->setFixedSize(image->width, image->height);
        Binding b{name, w, nullptr, image, {}};
        b.refresh = [image, w, shown = std::vector<std::uint32_t>()]() mutable {
            if (shown == image->pixels) return;
            shown = image->pixels;
            if (image->width <= 0 || image->height <= 0 ||
                shown.size() < static_cast<std::size_t>(image->width) * image->height)
                return;
            const QImage picture(reinterpret_cast<const uchar*>(shown.data()), image->width, image->height,
                                 image->width * 4, QImage::Format_ARGB32);
            w->setPixmap(QPixmap::fromImage(picture.copy()));
        };
        AddField(std::move(b), image->page, image->group);
    }
    // The page control, the progress bar and the menus are made with the window itself.
}

void MainWindow::Act(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        // Handlers end their own errors; anything that escapes is shown, not lost.
        ui_.MessageBox("Form1", kApplicationTitle, e.what());
    }
    Refresh();
    if (after_handler) after_handler();
}

bool MainWindow::Run(const std::string& handler) {
    bool known = false;
    Act([&] { known = form_.RunHandler(handler); });
    return known;
}

void MainWindow::ShowPopup(const std::string& control, const PopupMenu& menu, const QPoint& global_pos) {
    QMenu popup(this);
    std::map<QAction*, std::string> chosen_item;
    for (const MenuItem& item : menu.items) {
        if (!item.visible) continue;
        if (item.caption == "-") {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(Q(item.caption));
        action->setEnabled(item.enabled);
        chosen_item[action] = item.name;
    }
    QAction* chosen = popup.exec(global_pos);
    if (chosen && chosen_item.count(chosen)) {
        Run(chosen_item[chosen] + "Click");
    } else if (control == "Button2") {
        form_.ReuseMenuShown = false;  // closed without a choice
    }
}

void MainWindow::Refresh() {
    refreshing_ = true;
    for (Binding& b : bindings_) {
        const bool was_blocked = b.widget->blockSignals(true);
        if (b.refresh) b.refresh();
        b.widget->setEnabled(b.control->enabled);
        if (b.field && b.field->isHidden() == b.control->visible) b.field->setVisible(b.control->visible);
        b.widget->setToolTip(Q(b.control->hint));
        b.widget->blockSignals(was_blocked);
    }
    const bool was_blocked = tabs_->blockSignals(true);
    if (tabs_->currentIndex() != form_.PageControl1.active_page) tabs_->setCurrentIndex(form_.PageControl1.active_page);
    tabs_->blockSignals(was_blocked);
    if (windowTitle() != Q(form_.Caption)) setWindowTitle(Q(form_.Caption));
    refreshing_ = false;
}

QWidget* MainWindow::WidgetOf(const std::string& control) const {
    const auto it = by_name_.find(control);
    return it == by_name_.end() ? nullptr : bindings_[it->second].widget;
}

bool MainWindow::FilterKey(const std::string& control, QLineEdit* edit, QKeyEvent* event) {
    if (edit->isReadOnly()) return false;
    form_.FocusedControl = control;
    QString typed = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) typed = QString(QChar(kKeyEnter));
    else if (event->key() == Qt::Key_Backspace) typed = QString(QChar(kKeyBackspace));
    else if (event->matches(QKeySequence::Paste)) typed = QString(QChar(char16_t(22)));
    if (typed.isEmpty()) return false;  // arrows, Home, Delete: keys the filters never see

    QString kept;
    bool enter = false;
    for (QChar ch : typed) {
        char16_t key = ch.unicode();
        form_.KeyPress(control, key);
        if (ch.unicode() == kKeyEnter) enter = true;
        if (key != 0) kept += QChar(key);
    }
    if (enter && form_.FocusedControl != control) {
        if (QWidget* next = WidgetOf(form_.FocusedControl)) next->setFocus(Qt::TabFocusReason);
    }
    if (kept == typed) return false;  // the field takes the key as it is
    // Some characters were refused: put in only what the filter let through.
    QString rest;
    for (QChar ch : kept)
        if (ch.unicode() >= 0x20) rest += ch;
    if (!rest.isEmpty()) {
        edit->insert(rest);
        Binding& b = bindings_[by_name_[control]];
        static_cast<Edit*>(const_cast<Control*>(b.control))->text = edit->text().toStdString();
        if (form_.RunHandler(control + "Change")) Refresh();
    }
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto it = edit_names_.find(watched);
    if (it != edit_names_.end()) {
        if (event->type() == QEvent::KeyPress)
            return FilterKey(it->second, static_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn) form_.FocusedControl = it->second;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (may_close && !may_close()) {
        event->ignore();
        return;
    }
    // A run in progress stops at its next check; the program ends when its handler has returned.
    form_.DrawingActive = false;
    const QRect frame = frameGeometry();
    if (form_.State == WindowState::Normal && !isMinimized()) {
        form_.Left = frame.x();
        form_.Top = frame.y();
    }
    event->accept();
    QCoreApplication::quit();
}

}  // namespace velsorn::gui
