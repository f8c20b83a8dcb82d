#include "CanvasEditorTestPlugin.h"

#include "IControl.h"
#include "IGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;

namespace
{

// Paints the editor, so what a closed menu or field leaves behind is drawn over.
class Background : public IControl
{
public:
  explicit Background(const IRECT& bounds) : IControl(bounds, -1) {}
  void DrawSelf(IGraphics& g) override { g.PaintRect(kColorSilver, mBounds, nullptr); }
};

}  // namespace

CanvasEditorTestPlugin::CanvasEditorTestPlugin(const InstanceInfo& info) : EditorTestPlugin(info)
{
  mBundleIdent.Set("com.fernwicket.audiounit.CanvasEditorTest");
  mLayoutBuilder = &BuildLayout;
}

void CanvasEditorTestPlugin::BuildLayout(IGraphics* graphics)
{
  // The presenters measure their texts: the default text style's font comes from the bundle.
  graphics->RegisterFontFile("Roboto-Regular", "Roboto-Regular.ttf");
  graphics->AddControl(new Background(IRECT(0, 0, kWidth, kHeight)));
  EditorTestPlugin::BuildLayout(graphics);
  graphics->AddPopupMenuControl(kTextDefault, IRECT());
  graphics->AddTextEntryControl();
}
