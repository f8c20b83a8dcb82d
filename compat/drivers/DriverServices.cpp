/*
 * Finds the view that answers for a window point, for a tooltip or a file drop. Both functions
 * start at the deepest view hit and climb through the superviews, and both give up early without a
 * window or content view. A drop travels in a small stack object that lives for one call.
 */
#include "DriverServices.h"

#include <algorithm>

#include "NSPasteboard.h"
#include "NSView.h"
#include "NSWindow.h"

namespace compat
{
namespace
{

class Drop : public NSDraggingInfo
{
public:
  Drop(NSPasteboard* board, NSPoint location) : mBoard(board), mLocation(location) {}
  NSPasteboard* draggingPasteboard() override { return mBoard; }
  NSPoint draggingLocation() override { return mLocation; }

private:
  NSPasteboard* mBoard;
  NSPoint mLocation;
};

}  // namespace

std::string ToolTipAtWindowPoint(NSWindow* window, NSPoint point)
{
  if (!window || !window->contentView())
    return "";
  NSAutoreleasePool pool;
  std::string text;
  // Each view is asked in its own coordinates; the null source view means window coordinates. The
  // first non-empty text ends the climb.
  for (NSView* view = window->contentView()->hitTest(point); view && text.empty();
       view = view->superview())
    text = view->compatToolTipAt(view->convertPointFromView(point, nullptr));
  return text;
}

bool DropFilesAtWindowPoint(NSWindow* window, NSPoint point, const std::vector<std::string>& paths)
{
  if (!window || !window->contentView())
    return false;
  NSAutoreleasePool pool;
  NSPasteboard* board = NSPasteboard::compatMemoryPasteboard();
  board->setPropertyList(paths, NSFilenamesPboardType);
  Drop drop(board, point);
  NSView* view = window->contentView()->hitTest(point);
  // The drop goes to the deepest view under it that takes file names.
  while (view &&
         std::find(view->registeredDraggedTypes().begin(), view->registeredDraggedTypes().end(),
                   NSFilenamesPboardType) == view->registeredDraggedTypes().end())
    view = view->superview();
  // A view that refuses on entry gets no performDragOperation, and its superviews are not tried.
  const bool accepted = view && view->draggingEntered(&drop) != NSDragOperationNone;
  return accepted && view->performDragOperation(&drop);
}

}  // namespace compat
