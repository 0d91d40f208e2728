// Wiring of the windowed program: the model pumps Qt's events, minimises its window around picks
// in the drawing, waits animation frames in an event loop, and repaints the drawing after each step.
#include "gui/gui_session.h"

#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <iostream>

#include "cad/command_line.h"
#include "core/app_title.h"

namespace velsorn::gui {
namespace {

constexpr int kBuildingMarkMs = 1500;  // long enough to see, short enough not to be in the way

bool SameEdges(const std::vector<TLineEnt>& a, const std::vector<TLineEnt>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TLineEnt& x, const TLineEnt& y) {
        return x.st == y.st && x.ed == y.ed && x.atumi == y.atumi;
    });
}

}  // namespace

GuiSession::GuiSession(const AppPaths& paths, std::optional<std::filesystem::path> settings)
    : cad(std::make_shared<cad::CadApplication>()), form(ui, paths) {
    cad->NewDrawing();
    drawing_window = std::make_unique<DrawingWindow>(cad);
    cad->SetInteraction(drawing_window->interaction());
    cad->SetBringToFrontHook([this] {
        if (drawing_window->isMinimized()) drawing_window->showNormal();
        drawing_window->raise();
        drawing_window->activateWindow();
    });
    if (settings) form.SetSettingsFile(*settings);
    form.Host.application = cad;
    form.Host.command_line = std::make_shared<cad::CommandLineChannel>(cad);
    form.HostHooks.minimise = [this] {
        if (main_window) main_window->showMinimized();
    };
    form.HostHooks.restore = [this] {
        if (main_window) {
            main_window->showNormal();
            main_window->raise();
        }
    };
    form.HostHooks.wait_step = [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    };
    form.Wait = [](int ms) {
        // The frame's pause keeps the windows alive, so the stop button is heard.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    form.FormCreate();
    main_window = std::make_unique<MainWindow>(form, ui);
    drawing_window->busy = [this] { return main_window && main_window->Running(); };
    drawing_window->picture_sheet = [this] {
        return cad->document() ? SheetOfDrawing(cad->document()->drawing(), form, cad->document()->name())
                               : SheetOfForm(form, "");
    };
    // What a handler changed, seen in the drawing: a new building is marked for a moment, and
    // the view fits what a run drew.
    main_window->before_handler = [this] {
        const auto doc = cad->document();
        handler_doc_ = doc.get();
        handler_entities_ = doc ? doc->drawing().model_space.size() : 0;
        handler_building_ = form.BuildingEdges;
        handler_placements_ = drawing_window->Placements();
    };
    main_window->after_handler = [this] {
        drawing_window->SetStatusNote(form.BuildingSourceText());
        drawing_window->DocumentChanged();
        if (main_window->Running()) return;
        const auto doc = cad->document();
        if (!doc || doc.get() != handler_doc_) return;
        if (!form.BuildingEdges.empty() && !SameEdges(form.BuildingEdges, handler_building_))
            drawing_window->Mark(drawing_window->LastSelection(), kBuildingMarkMs);
        // What the user placed was placed in the view the user chose: it stays.
        if (doc->drawing().model_space.size() > handler_entities_ &&
            drawing_window->Placements() == handler_placements_)
            drawing_window->FitEntitiesFrom(handler_entities_);
    };
    drawing_window->SetStatusNote(form.BuildingSourceText());
    drawing_window->drawing_renamed = [this](const std::string& from, const std::string& to) {
        form.DrawingRenamed(from, to);
        main_window->Refresh();
        drawing_window->SetStatusNote(form.BuildingSourceText());
    };
    main_window->save_drawing = [this] { drawing_window->Save(); };
    main_window->undo_drawing = [this] { drawing_window->UndoStep(); };
    main_window->redo_drawing = [this] { drawing_window->RedoStep(); };
    drawing_window->stop_run = [this] { main_window->StopRun(); };
    // Closing the main window ends the program, so it too must not lose the drawing.
    main_window->may_close = [this] { return drawing_window->MayDiscardDrawing(); };
    ui.after_events = [this] {
        main_window->Refresh();
        drawing_window->DocumentChanged();
    };
}

GuiSession::~GuiSession() {
    Close();
    ui.after_events = nullptr;
    ui.parent = nullptr;
    main_window.reset();
    cad->SetInteraction(nullptr);
    drawing_window.reset();
}

void GuiSession::Show() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    main_window->show();
    if (form.DrawingWidth > 0) {
        // Where the user left it.
        drawing_window->setGeometry(form.DrawingLeft, form.DrawingTop, form.DrawingWidth, form.DrawingHeight);
    } else {
        // The drawing takes the room beside the main window, on whichever side has more of it.
        const QRect m = main_window->frameGeometry();
        const int right_room = area.right() - m.right();
        const int left_room = m.left() - area.left();
        const int width = std::max(400, std::min(1000, std::max(right_room, left_room) - 8));
        const int x = right_room >= left_room ? m.right() + 8 : m.left() - 8 - width;
        drawing_window->setGeometry(std::max(area.left(), x), area.top() + 30, width,
                                    std::min(area.height() - 60, 760));
    }
    drawing_window->show();
    drawing_window->DocumentChanged();
    drawing_window->Fit();
    main_window->raise();
}

std::string GuiSession::Close() {
    if (closed_) return "";
    closed_ = true;
    if (main_window && !main_window->isMinimized() && main_window->isVisible()) {
        form.Left = main_window->geometry().x();
        form.Top = main_window->geometry().y();
    }
    if (drawing_window && !drawing_window->isMinimized() && !drawing_window->isMaximized() &&
        drawing_window->isVisible()) {
        const QRect g = drawing_window->geometry();
        form.DrawingLeft = g.x();
        form.DrawingTop = g.y();
        form.DrawingWidth = g.width();
        form.DrawingHeight = g.height();
    }
    return form.FormDestroy();
}

int RunGui(int argc, char** argv, const std::vector<std::string>& args, const AppPaths& paths) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "usage: velsorn gui [DRAWING.dxf]\n"
                     "Opens the main window and the drawing window, with DRAWING.dxf when given.\n"
                     "Settings are kept in "
                  << SettingsFilePath(paths).string() << "\n";
        return 0;
    }
    if (args.size() > 1 || (!args.empty() && args[0].rfind("-", 0) == 0)) {
        std::cerr << "usage: velsorn gui [DRAWING.dxf]   (velsorn gui --help tells more)\n";
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    // The program speaks Japanese, so Qt's own dialogs (files, messages) do too where Qt has it.
    QTranslator qt_texts;
    if (qt_texts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_texts);
    GuiSession session(paths);
    if (!args.empty()) {
        const std::string error = session.drawing_window->OpenFile(args[0]);
        if (!error.empty()) session.drawing_window->Log(error);
        session.drawing_window->DocumentChanged();
    }
    session.Show();
    const int status = QApplication::exec();
    // Settings are written while the windows still exist, so a failure can be shown.
    const std::string error = session.Close();
    if (!error.empty()) std::cerr << "velsorn: " << error << '\n';
    return status;
}

}  // namespace velsorn::gui
