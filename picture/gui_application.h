// Painting text and images needs a QGuiApplication; command-line jobs have none, so one is made
// on Qt's offscreen platform, which needs no display.
#pragma once

namespace velsorn::gui {

// Creates an offscreen QGuiApplication when no application object exists yet. False when a
// non-GUI QCoreApplication already runs, since fonts cannot be used then.
bool EnsureGuiApplication();

}  // namespace velsorn::gui
