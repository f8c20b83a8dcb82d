#pragma once
// What every driver does the same way with a model window once it knows where the pointer is:
// find the tooltip there, deliver a file drop there. Every call [main-thread].
#include <string>
#include <vector>

#include "CGGeometry.h"

class NSWindow;

namespace compat
{

// The tooltip text at a window point (y up): asked of the owners of the deepest view under it
// first, then of its superviews; "" for none.
std::string ToolTipAtWindowPoint(NSWindow* window, NSPoint point);

// Drops files at a window point: the deepest view under it that takes file names hears of it
// (draggingEntered, then performDragOperation). The view's answer; false when none took it.
bool DropFilesAtWindowPoint(NSWindow* window, NSPoint point, const std::vector<std::string>& paths);

}  // namespace compat
