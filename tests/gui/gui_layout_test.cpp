// The main window's layout at its first size and when it changes: every tab fits without its
// scroll bar, fields show their whole values, the preview is whole, and a run keeps the page where
// the user scrolled it.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <cstdlib>

#include "cad/scripted_interaction.h"
#include "tests/gui/gui_fixture.h"

namespace velsorn::gui {
namespace {

using namespace velsorn::gui::testing;

class MainLayout : public GuiWindows {
protected:
    void SetUp() override {
        GuiWindows::SetUp();
        session->Show();
        QApplication::processEvents();
    }
    MainWindow& main() { return *session->main_window; }
    QScrollArea* Page(int index) { return qobject_cast<QScrollArea*>(main().tabs()->widget(index)); }
    // The widget lies wholly inside the visible part of its page.
    bool WhollyShown(QWidget* w, int page) {
        QWidget* viewport = Page(page)->viewport();
        const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
        return viewport->rect().contains(r);
    }
};

TEST_F(MainLayout, EveryTabFitsItsDefaultSizeAndFieldsShowTheirValues) {
    EXPECT_LT(main().minimumWidth(), main().maximumWidth()) << "the window can be resized";
    EXPECT_TRUE(main().windowFlags() & Qt::WindowMaximizeButtonHint);
    const char* shots = std::getenv("VELSORN_GUI_SHOTS");
    for (int page = 0; page < main().tabs()->count(); ++page) {
        main().tabs()->setCurrentIndex(page);
        QApplication::processEvents();
        EXPECT_EQ(Page(page)->verticalScrollBar()->maximum(), 0) << "tab " << page << " scrolls";
        if (shots)
            main().grab().save(
                QString::fromStdString((fs::path(shots) / ("main_tab" + std::to_string(page) + ".png")).string()));
    }
    main().tabs()->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_TRUE(WhollyShown(Widget<QLabel>("Image2"), 0)) << "the preview is cropped";

    // A picked true north and the seconds of a latitude, each with its whole text and its label.
    session->form.Edit12.text = "-180.5345";
    main().Refresh();
    for (const char* name : {"Edit12", "Edit23", "Edit3", "Edit4"}) {
        auto* edit = Widget<QLineEdit>(name);
        const int room = edit->contentsRect().width() - 6;  // the frame's text margins
        EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(edit->text()))
            << name << ": " << edit->text().toStdString();
    }
    bool seconds_labelled = false;
    for (QLabel* l : Widget<QLineEdit>("Edit23")->parentWidget()->findChildren<QLabel*>())
        seconds_labelled |= l->text() == QStringLiteral("秒");
    EXPECT_TRUE(seconds_labelled);

    // Larger, the page takes the room; smaller than its contents, it scrolls.
    main().resize(main().width() + 200, main().height() + 100);
    QApplication::processEvents();
    EXPECT_GT(Page(0)->viewport()->width(), 500);
    main().resize(main().minimumSizeHint().width(), 160);
    QApplication::processEvents();
    EXPECT_GT(Page(0)->verticalScrollBar()->maximum(), 0);
}

TEST_F(MainLayout, AScrolledPageStaysWhereItWasWhenARunStarts) {
    AcquireBuilding();
    main().resize(main().width(), 170);
    QApplication::processEvents();
    QScrollBar* bar = Page(0)->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    auto* hourly = Widget<QAbstractButton>("Button3");
    hourly->setFocus();
    const int before = bar->value();
    hourly->click();
    EXPECT_EQ(bar->value(), before);
    EXPECT_GT(session->cad->document()->drawing().model_space.size(), 0u);
}

}  // namespace
}  // namespace velsorn::gui
