// The main window on screen: a Qt widget for every control of the TForm1 model, laid out tab by
// tab. Widget events write into the model and run its handlers; after each handler every widget
// is refreshed from the model.
#pragma once

#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/window/form.h"
#include "app/window/ui.h"

class QTabWidget;
class QLineEdit;
class QScrollArea;

namespace velsorn::gui {

// Message boxes, the message pump and the screen for the model, done with Qt.
class QtUserInterface : public UserInterface {
public:
    void MessageBox(const std::string& owner, const std::string& caption, const std::string& text) override;
    bool Question(const std::string& caption, const std::string& text) override;
    // Handles pending events, so the stop buttons work inside long runs, then refreshes the windows;
    // runs call it at every small step, so it does the work at most once per pump_interval.
    void ProcessMessages() override;
    // Short enough that the stop button and Esc answer well within a quarter of a second.
    std::chrono::milliseconds pump_interval{40};
    ScreenArea Screen() const override;
    void SetClipboardText(const std::string& text) override;

    QWidget* parent = nullptr;  // the owner of the message boxes
    int messages_shown = 0;     // counts every message, so a handler knows it said one
    std::string last_message;
    std::function<void()> after_events;  // refreshes the windows from their models
    // Tests answer message boxes themselves: when set, a message is handed here and not shown.
    std::function<void(const std::string& caption, const std::string& text)> message_sink;
    std::function<bool(const std::string& caption, const std::string& text)> question_sink;

private:
    std::chrono::steady_clock::time_point next_pump_{};
};

class MainWindow : public QWidget {
public:
    MainWindow(TForm1& form, QtUserInterface& ui);

    // Every widget from the model: texts, checks, indexes, enabled, visible, captions, cells, progress.
    void Refresh();
    // Runs a handler of the model by name, then refreshes; false when the model has none.
    bool Run(const std::string& handler);
    // Runs an action of the model (a handler called directly), shows what escapes it, refreshes.
    void Act(const std::function<void()>& action);
    // Whether a handler is running now (its run pumps events, so other windows stay alive).
    bool Running() const { return running_ > 0; }
    // Called before every handler, and after it, for the drawing window to repaint.
    std::function<void()> before_handler;
    std::function<void()> after_handler;
    // Asked before the window closes (the program ends with it); false keeps it open.
    std::function<bool()> may_close;
    // The drawing's keys, heard here too: Ctrl+S saves, Ctrl+Z undoes, Ctrl+Y redoes (an edit
    // field with the focus keeps Ctrl+Z and Ctrl+Y for its own text).
    std::function<void()> save_drawing, undo_drawing, redo_drawing;
    // Esc during a run: the run stops at its next check, as with its stop button.
    void StopRun();

    // The widget that shows a control (the edit field for edits), for tests and focus moves.
    QWidget* WidgetOf(const std::string& control) const;
    QTabWidget* tabs() const { return tabs_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        std::string name;
        QWidget* widget = nullptr;  // the control itself
        QWidget* field = nullptr;   // what is shown or hidden (the control with its texts)
        const Control* control = nullptr;
        std::function<void()> refresh;
        bool unbuilt = false;  // a button whose diagram does not exist yet: disabled, "未実装"
    };

    void Build();
    void AddShortcuts();
    // After a message that a field holds no number: the cursor into that field, on its tab.
    void FocusFaultyField(const std::string& message);
    QWidget* PageArea(int page);
    static QScrollArea* ScrollOf(QWidget* page);
    QSize DefaultSize() const;
    QWidget* Container(int page, const std::string& group);
    void AddControl(const std::string& name, const ControlRef& ref);
    void AddEdit(const std::string& name, Edit* edit);
    void AddLabel(const std::string& name, Label* label);
    void AddButton(const std::string& name, Button* button);
    void AddCheckBox(const std::string& name, CheckBox* check);
    void AddRadioGroup(const std::string& name, RadioGroup* radio);
    void AddComboBox(const std::string& name, ComboBox* combo);
    void AddCheckListBox(const std::string& name, CheckListBox* list);
    void AddUpDown(const std::string& name, UpDown* spin);
    void AddStringGrid(const std::string& name, StringGrid* grid);
    void AddImage(const std::string& name, Image* image);
    void AddField(Binding binding, int page, const std::string& group);
    void ShowPopup(const std::string& control, const PopupMenu& menu, const QPoint& global_pos);
    // A typed key through the model's filter; true when the key is used up.
    bool FilterKey(const std::string& control, QLineEdit* edit, QKeyEvent* event);
    // Delete and paste on a point list; true when the key is used up.
    bool GridKey(const std::string& control, QKeyEvent* event);

    TForm1& form_;
    QtUserInterface& ui_;
    QTabWidget* tabs_ = nullptr;
    std::vector<QWidget*> pages_;
    std::map<std::pair<int, std::string>, QWidget*> groups_;
    std::vector<Binding> bindings_;
    std::map<std::string, std::size_t> by_name_;
    std::map<QObject*, std::string> edit_names_;
    std::map<QObject*, std::string> grid_names_;
    bool refreshing_ = false;
    int running_ = 0;
    bool sized_ = false;
};

}  // namespace velsorn::gui
