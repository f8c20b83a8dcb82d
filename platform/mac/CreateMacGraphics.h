#pragma once
// The graphics factory of a plug-in on the Mac platform: the editor's IGraphicsMac, told the
// plug-in's bundle identifier (to find its resources) and the shared resource folder.

#include "IGraphicsMacBackend.h"

namespace iplug::igraphics
{

class IGraphicsMac;

#if QUILLOTRON_MAC_HAS_BACKEND
// [main-thread] The delegate is the plug-in object (an IPluginBase); owned by the caller.
IGraphicsMac* CreateMacGraphics(IGEditorDelegate& delegate, int width, int height, int fps,
                                float scale);
#endif

// [main-thread] The factory's settings on a graphics object made some other way.
void SetUpMacGraphics(IGraphicsMac& graphics, IGEditorDelegate& delegate);

}  // namespace iplug::igraphics
