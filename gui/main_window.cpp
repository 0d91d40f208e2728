// The main window: its tabs, groups and progress bar, the message boxes and pump of the model, and
// the refresh, key filtering and closing that tie the widgets to the model.
#include "gui/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/settings/site_inputs.h"
#include "core/app_title.h"
#include "gui/flow_layout.h"
#include "gui/qt_text.h"

namespace velsorn::gui {
namespace {

// Message texts use CR LF as the original's message boxes did.
QString MessageText(const std::string& s) {
    QString text = Q(s);
    // Only the CR LF pair is turned into a line break; a CR standing alone is left in the text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

void QtUserInterface::MessageBox(const std::string&, const std::string& caption, const std::string& text) {
    ++messages_shown;
    last_message = text;
    if (message_sink) {
        message_sink(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, Q(caption), MessageText(text), QMessageBox::Ok, parent);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

bool QtUserInterface::Question(const std::string& caption, const std::string& text) {
    if (question_sink) return question_sink(caption, text);
    QMessageBox box(QMessageBox::Question, Q(caption), MessageText(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
    // The safe answer is the default: Enter alone draws nothing.
    box.setDefaultButton(QMessageBox::No);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Closing the box without choosing counts as No, so only an explicit はい returns true.
    return box.exec() == QMessageBox::Yes;
}

void QtUserInterface::ProcessMessages() {
    if (std::chrono::steady_clock::now() < next_pump_) return;
    QCoreApplication::processEvents();
    if (after_events) after_events();
    // Counted from the end of the work, so a slow refresh cannot take most of a run's time.
    next_pump_ = std::chrono::steady_clock::now() + pump_interval;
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
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    if (form_.StayOnTop) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    Build();
    AddShortcuts();
    // The position is the client area's, written and read alike: a frame's position is unknown
    // until the window manager has framed the window, and taking one for the other moved the
    // window up by its title bar at every start.
    setGeometry(QRect(QPoint(form_.Left, form_.Top), size()));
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

    // The information group of the tab "設定２", where it stood before tabs were added after it.
    if (!pages_.empty()) {
        int settings = static_cast<int>(pages_.size()) - 1;
        for (std::size_t i = 0; i < form_.PageControl1.pages.size(); ++i)
            if (form_.PageControl1.pages[i].name == "TabSheet7") settings = static_cast<int>(i);
        auto* info = qobject_cast<QGroupBox*>(Container(settings, "情報"));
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
    bar->setAlignment(Qt::AlignCenter);
    bar->setFixedHeight(bar->fontMetrics().height() + 4);
    outer->addWidget(bar);
    Binding b{"ProgressBar1", bar, bar, &form_.ProgressBar1, {}};
    b.refresh = [this, bar] {
        const ProgressBar& p = form_.ProgressBar1;
        bar->setRange(p.min, std::max(p.min, p.max));
        bar->setValue(std::clamp(p.position, p.min, std::max(p.min, p.max)));
        // The run, its phase and the time left, while a run says them.
        if (bar->format() != Q(p.text)) bar->setFormat(Q(p.text));
        bar->setTextVisible(!p.text.empty());
    };
    by_name_[b.name] = bindings_.size();
    bindings_.push_back(std::move(b));
}

void MainWindow::AddShortcuts() {
    const auto add = [this](const QList<QKeySequence>& keys, std::function<void()> action) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, this);
            shortcut->setContext(Qt::WindowShortcut);
            QObject::connect(shortcut, &QShortcut::activated, this, action);
        }
    };
    add(QKeySequence::keyBindings(QKeySequence::Save), [this] {
        if (save_drawing) save_drawing();
    });
    add(QKeySequence::keyBindings(QKeySequence::Undo), [this] {
        if (undo_drawing) undo_drawing();
    });
    QList<QKeySequence> redo{QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redo.contains(k)) redo.append(k);
    add(redo, [this] {
        if (redo_drawing) redo_drawing();
    });
    add({QKeySequence(Qt::Key_Escape)}, [this] { StopRun(); });
}

void MainWindow::FocusFaultyField(const std::string& message) {
    const SiteInputs inputs = form_.ReadSiteInputs();
    const SiteParameters site = ReadSiteParameters(inputs);
    for (const std::string& control : site.invalid) {
        if (InvalidFieldMessage(control, inputs) != message) continue;
        auto* edit = qobject_cast<QLineEdit*>(WidgetOf(control));
        const auto it = by_name_.find(control);
        if (!edit || it == by_name_.end()) return;
        const int page = bindings_[it->second].control->page;
        if (page >= 0 && page < tabs_->count()) {
            form_.PageControl1.active_page = page;
            Refresh();
        }
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        form_.FocusedControl = control;
        return;
    }
}

void MainWindow::StopRun() {
    if (Running()) form_.DrawingActive = false;
}

QSize MainWindow::DefaultSize() const {
    // Wide enough for the widest group of controls side by side, and tall enough that no tab
    // needs its scroll bar; the screen limits both.
    int width = TForm1::kClientWidth;
    for (QWidget* page : pages_) width = std::max(width, std::min(page->sizeHint().width(), 620));
    const ScreenArea screen = ui_.Screen();
    width = std::min(width, std::max(TForm1::kClientWidth, screen.width - 40));
    const QMargins outer = layout()->contentsMargins();
    const int page_width = width - outer.left() - outer.right();
    int page_height = 0;
    for (QWidget* page : pages_) page_height = std::max(page_height, page->layout()->totalHeightForWidth(page_width));
    const int chrome = tabs_->tabBar()->sizeHint().height() + layout()->spacing() * 2 + outer.top() + outer.bottom() +
                       WidgetOf("ProgressBar1")->minimumHeight() + 4;
    const int height =
        std::min(std::max(TForm1::kClientHeight, page_height + chrome), std::max(200, screen.height - 60));
    return {width, height};
}

QScrollArea* MainWindow::ScrollOf(QWidget* page) {
    // QScrollArea puts its widget inside a viewport, so the scroll area is the page's grandparent.
    // This holds only while the page stays the widget set in Build.
    return qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
}

QWidget* MainWindow::PageArea(int page) {
    return qobject_cast<QWidget*>(pages_.at(page)->property("left").value<QObject*>());
}

// A control without a group goes straight into the page's flow. Otherwise the box is made at the
// first request and found again by page and name, so the same group name on two tabs gives two
// boxes, and boxes in the flow stand in the order they were first asked for.
QWidget* MainWindow::Container(int page, const std::string& group) {
    if (group.empty()) return PageArea(page);
    const auto key = std::make_pair(page, group);
    if (auto it = groups_.find(key); it != groups_.end()) return it->second;
    QWidget* box = nullptr;
    // The name alone decides the kind: one that begins with "Panel" gets a plain frame without a
    // title, any other a group box titled with the name.
    const bool panel = group.rfind("Panel", 0) == 0;
    if (panel) {
        auto* frame = new QFrame;
        frame->setFrameShape(QFrame::StyledPanel);
        box = frame;
    } else {
        box = new QGroupBox(Q(group));
    }
    // Given the box as parent, the layout installs itself there, so callers can add widgets
    // through box->layout().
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

void MainWindow::Act(const std::function<void()>& action) {
    if (before_handler && running_ == 0) before_handler();
    const int messages_before = ui_.messages_shown;
    ++running_;
    try {
        action();
    } catch (const std::exception& e) {
        // Handlers end their own errors; anything that escapes is shown, not lost.
        ui_.MessageBox("Form1", kApplicationTitle, e.what());
    }
    --running_;
    Refresh();
    if (running_ == 0 && ui_.messages_shown != messages_before) FocusFaultyField(ui_.last_message);
    if (after_handler) after_handler();
}

bool MainWindow::Run(const std::string& handler) {
    // Stays false when the model has no such handler, and also when the handler throws, because
    // Act catches the exception before the assignment.
    bool known = false;
    Act([&] { known = form_.RunHandler(handler); });
    return known;
}

void MainWindow::ShowPopup(const std::string& control, const PopupMenu& menu, const QPoint& global_pos) {
    QMenu popup(this);
    // Ties each action to the model's item name, since captions are only display text and could
    // repeat.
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
        // The handler is named after the item: one called "Item1" runs "Item1Click".
        Run(chosen_item[chosen] + "Click");
    } else if (control == "Button2") {
        form_.ReuseMenuShown = false;  // closed without a choice
    }
}

// Copies the model into the widgets, never the other way. Each widget's signals are blocked
// meanwhile, so a value set here does not come back as if the user had entered it.
void MainWindow::Refresh() {
    refreshing_ = true;
    // Disabling the focused button moves the focus on, and a scroll area scrolls to the new
    // focus: the page would jump whenever a run starts. The pages keep their scroll positions.
    std::vector<int> scrolled;
    for (QWidget* page : pages_) scrolled.push_back(ScrollOf(page)->verticalScrollBar()->value());
    for (Binding& b : bindings_) {
        // The earlier state is put back afterwards, not simply cleared, so a widget that was
        // already blocked stays blocked.
        const bool was_blocked = b.widget->blockSignals(true);
        if (b.refresh) b.refresh();
        b.widget->setEnabled(b.control->enabled && !b.unbuilt);
        // The two being equal means that widget and model disagree, so setVisible is called only
        // on a real change. isHidden is used because isVisible is also false for widgets on a tab
        // that is not in front.
        if (b.field && b.field->isHidden() == b.control->visible) b.field->setVisible(b.control->visible);
        b.widget->setToolTip(b.unbuilt ? QStringLiteral("未実装") : Q(b.control->hint));
        b.widget->blockSignals(was_blocked);
    }
    // Restored only after the whole loop, since any of its widgets may have moved the focus and
    // scrolled a page.
    for (std::size_t i = 0; i < pages_.size(); ++i) ScrollOf(pages_[i])->verticalScrollBar()->setValue(scrolled[i]);
    const bool was_blocked = tabs_->blockSignals(true);
    if (tabs_->currentIndex() != form_.PageControl1.active_page) tabs_->setCurrentIndex(form_.PageControl1.active_page);
    tabs_->blockSignals(was_blocked);
    if (windowTitle() != Q(form_.Caption)) setWindowTitle(Q(form_.Caption));
    refreshing_ = false;
}

QWidget* MainWindow::WidgetOf(const std::string& control) const {
    const auto it = by_name_.find(control);
    // An unknown name gives nullptr, which callers must check unless Build is sure to have
    // registered the control, as with ProgressBar1.
    return it == by_name_.end() ? nullptr : bindings_[it->second].widget;
}

bool MainWindow::FilterKey(const std::string& control, QLineEdit* edit, QKeyEvent* event) {
    if (edit->isReadOnly()) return false;
    form_.FocusedControl = control;
    // Editing keys change no character of their own: the field does them (its text reaches the model).
    for (QKeySequence::StandardKey key :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo})
        if (event->matches(key)) return false;
    QString typed = event->text();
    bool pasted = false;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        typed = QString(QChar(kKeyEnter));
    } else if (event->key() == Qt::Key_Backspace) {
        typed = QString(QChar(kKeyBackspace));
    } else if (event->matches(QKeySequence::Paste)) {
        // A paste is typing: what the field's filter lets through of the clipboard's first line.
        const QClipboard* clipboard = QGuiApplication::clipboard();
        typed = clipboard ? clipboard->text().section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
        pasted = true;
        if (typed.isEmpty()) return true;
    }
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
    if (kept == typed && !pasted) return false;  // the field takes the key as it is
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

bool MainWindow::GridKey(const std::string& control, QKeyEvent* event) {
    const ControlRef ref = form_.Find(control);
    auto* const* grid = std::get_if<StringGrid*>(&ref);
    auto* table = qobject_cast<QTableWidget*>(WidgetOf(control));
    // While a cell is edited its editor has the keys, so these come only from the list itself.
    if (!grid || !table) return false;
    StringGrid& g = **grid;
    if (event->key() == Qt::Key_Delete && table->currentRow() >= 0) {
        const int row = table->currentRow() + g.fixed_rows;
        if (row >= g.row_count) return true;  // the empty row to type into
        form_.DeleteGridRow(g, row);
        Refresh();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const std::string error = form_.PasteGridPoints(g, clipboard ? clipboard->text().toStdString() : "");
        if (!error.empty()) ui_.MessageBox(control, kApplicationTitle, error);
        Refresh();
        return true;
    }
    return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (const auto grid = grid_names_.find(watched); grid != grid_names_.end())
            if (GridKey(grid->second, static_cast<QKeyEvent*>(event))) return true;
    }
    const auto it = edit_names_.find(watched);
    if (it != edit_names_.end()) {
        if (event->type() == QEvent::KeyPress)
            return FilterKey(it->second, static_cast<QLineEdit*>(watched), static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn) form_.FocusedControl = it->second;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
    // The controls' sizes are known once they are shown, so the first size is taken here.
    if (!sized_) {
        // Set once, so showing the window again after it was minimised keeps the size the user
        // gave it.
        sized_ = true;
        resize(DefaultSize());
    }
    QWidget::showEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (may_close && !may_close()) {
        event->ignore();
        return;
    }
    // A run in progress stops at its next check; the program ends when its handler has returned.
    form_.DrawingActive = false;
    if (form_.State == WindowState::Normal && !isMinimized()) {
        form_.Left = geometry().x();
        form_.Top = geometry().y();
    }
    event->accept();
    QCoreApplication::quit();
}

}  // namespace velsorn::gui
