#pragma once

#include <QRect>

class QWidget;

namespace zendra {

// Gives a top-level window a fixed outer frame: the window plus the decorations that the
// window manager draws around it stand at `outer` (in the toolkit's device-independent
// pixels) and the window cannot be resized or maximised. The client area is what the
// decorations leave of the outer size; without a window manager it is the whole outer
// rectangle. On Wayland the compositor places the window, and the decorations are Qt's
// own. Call before the window is first shown; nothing waits on a window manager that
// does not answer for longer than a short bound.
void PlaceFixedFrame(QWidget& window, QRect outer);

// Once the window is shown: makes sure the frame the window manager actually drew stands
// where PlaceFixedFrame put it, correcting the client geometry when the decorations came out
// other than announced; on Wayland, gives Qt's decorations, which exist only from the first
// show on, their room. Bounded like PlaceFixedFrame.
void SettleFixedFrame(QWidget& window, QRect outer);

// The toolkit puts a window at its logical place and size times the scale, each rounded to
// a native pixel, and at a fractional scale not every native pixel is reached that way (at
// 1.75, logical 61 and 62 give 107 and 109): rounding a native place to logical and back
// could miss it by a pixel and a half. The logical value whose native image lands nearest
// to `native`.
int NearestLogical(double native, qreal scale);

}  // namespace zendra
