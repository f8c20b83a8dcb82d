/*
 * Makes the editor's graphics object when a drawing backend is built in; SetUpMacGraphics is
 * separate so that objects made elsewhere get the same settings.
 */
#include "CreateMacGraphics.h"

#include "IGraphicsMac.h"
#include "IPluginBase.h"

namespace iplug::igraphics
{

void SetUpMacGraphics(IGraphicsMac& graphics, IGEditorDelegate& delegate)
{
  // The cast is unchecked: delegate must really be an IPluginBase.
  graphics.SetBundleIdentifier(static_cast<IPluginBase&>(delegate).mBundleIdent.Get());
  graphics.mSharedResourceFolder.Set("Quillotron");
}

#if QUILLOTRON_MAC_HAS_BACKEND
IGraphicsMac* CreateMacGraphics(IGEditorDelegate& delegate, int width, int height, int fps,
                                float scale)
{
  auto* graphics = new IGraphicsMac(delegate, width, height, fps, scale);
  SetUpMacGraphics(*graphics, delegate);
  return graphics;
}
#endif

}  // namespace iplug::igraphics
