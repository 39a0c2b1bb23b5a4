#pragma once
// The window's compiled-in pictures (icon, cursors, splash) live in a static
// library, where the linker would drop them unless something refers to them.

namespace zolt::app {

// Registers the resources of zolt.qrc; call once after the application object
// exists and before any ":/icons", ":/cursors" or ":/splash" path is used.
void InitResources();

}  // namespace zolt::app
