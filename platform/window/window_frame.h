#pragma once

#include <QRect>

class QWidget;

namespace zendra {

// Gives a top-level window a fixed outer frame: the window plus the decorations that the
// window manager draws around it stand at `outer` (in the toolkit's device-independent
// pixels) and the window cannot be resized or maximised. The client area is what the
// decorations leave of the outer size; without a window manager it is the whole outer
// rectangle. Call before the window is first shown; nothing waits on a window
// manager that does not answer for longer than a short bound.
void PlaceFixedFrame(QWidget& window, QRect outer);

// Once the window is shown: makes sure the frame the window manager actually drew stands
// where PlaceFixedFrame put it, correcting the client geometry when the decorations came out
// other than announced. Bounded like PlaceFixedFrame.
void SettleFixedFrame(QWidget& window, QRect outer);

}  // namespace zendra
