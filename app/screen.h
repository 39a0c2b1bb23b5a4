#pragma once
// Placing top-level windows on the screen.
class QWidget;

namespace zolt::app {

// Moves the window so that it is centred on the primary screen: on the part
// the desktop leaves free for windows, or on the whole screen.
void CentreOnScreen(QWidget* window, bool wholeScreen = false);

}  // namespace zolt::app
