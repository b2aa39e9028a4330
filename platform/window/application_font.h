#pragma once

namespace zendra {

// Pins the application's font to `pixelSize` pixels, whatever size the desktop sets and
// whenever it sets it: a layout of fixed places and sizes holds only at the size it was
// drawn for. The family stays the desktop's.
void PinApplicationFontSize(int pixelSize);

}  // namespace zendra
