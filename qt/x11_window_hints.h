// What the main window tells an X11 window manager beyond what Qt says for
// it: Qt's Motif hints let a fixed-size window be resized.
#pragma once

class QWidget;

namespace uescape {

// Offers the window manager moving, minimising and closing only. Nothing
// on other window systems.
void OfferOnlyMoveMinimiseAndClose(QWidget& window);

}  // namespace uescape
