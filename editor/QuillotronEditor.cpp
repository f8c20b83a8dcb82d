/*
 * Creates the editor's graphics at 60 frames per second through the macOS backend when its headers
 * and backend are present, and otherwise returns null.
 */
#include "QuillotronEditor.h"

#include "Quillotron.h"

#if __has_include("CreateMacGraphics.h")
#include "CreateMacGraphics.h"
#include "IGraphicsMac.h"
#define QUILLOTRON_EDITOR_HAS_VIEW QUILLOTRON_MAC_HAS_BACKEND
#else
#define QUILLOTRON_EDITOR_HAS_VIEW 0
#endif

namespace iplug::igraphics
{

IGraphics* MakeEditorGraphics([[maybe_unused]] Quillotron& plug)
{
#if QUILLOTRON_EDITOR_HAS_VIEW
  return CreateMacGraphics(plug, kEditorWidth, kEditorHeight, 60, 1.f);
#else
  return nullptr;
#endif
}

}  // namespace iplug::igraphics
