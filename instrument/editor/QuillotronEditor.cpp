/*
 * Ties the editor to the macOS backend, using the header's size for the view.
 */
#include "QuillotronEditor.h"

#include "Quillotron.h"

#include "CreateMacGraphics.h"
#include "IGraphicsMac.h"

namespace iplug::igraphics
{

IGraphics* MakeEditorGraphics(Quillotron& plug)
{
  return CreateMacGraphics(plug, kEditorWidth, kEditorHeight, 60, 1.f);
}

}  // namespace iplug::igraphics
