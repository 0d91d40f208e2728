// The process-wide offscreen application for headless painting; it lives until the process ends.
#include "picture/gui_application.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace velsorn::gui {

bool EnsureGuiApplication() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        return qobject_cast<QGuiApplication*>(app) != nullptr;
    }
    // Qt keeps references to argc and argv, so they must outlive the application.
    static int argc = 3;
    static char name[] = "velsorn";
    static char platform_flag[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, platform_flag, platform, nullptr};
    new QGuiApplication(argc, argv);
    return true;
}

}  // namespace velsorn::gui
