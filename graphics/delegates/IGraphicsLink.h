#pragma once
// What the editor delegate asks of an open editor's graphics object and its controls.
//
// The plug-in core links the delegates without the rest of the graphics subsystem, so the
// graphics object is only forward-declared here and reached through these functions. They are
// weak references: the graphics library defines them in the source file that defines the
// IGraphics constructor, so every program able to make a graphics object has them, and a program
// without the graphics library still links. Such a program has no graphics factory, never opens
// an editor and therefore never calls them: every call below happens only with a graphics object.
// All of them run on the main thread.

#include <functional>

namespace iplug
{
struct IMidiMsg;
struct IKeyPress;

namespace igraphics
{
class IGraphics;
class IControl;

namespace link
{
#define QUILLOTRON_GRAPHICS_LINK [[gnu::weak]]

// The graphics object (IGraphics).
QUILLOTRON_GRAPHICS_LINK void DeleteGraphics(IGraphics* graphics);  // deletes it and its controls
QUILLOTRON_GRAPHICS_LINK void* CreateEditorView(IGraphics& graphics, void* parent);
QUILLOTRON_GRAPHICS_LINK void DestroyEditorView(IGraphics& graphics);
// True when a call into the editor is in progress: the editor is orphaned and `dispose` runs once
// the call has returned. False, with nothing done, otherwise.
QUILLOTRON_GRAPHICS_LINK bool DisposeAfterCurrentCall(IGraphics& graphics,
                                                      const std::function<void()>& dispose);
QUILLOTRON_GRAPHICS_LINK void SetSizeAndScale(IGraphics& graphics, int width, int height,
                                              float scale, bool needsPlatformResize);
QUILLOTRON_GRAPHICS_LINK int Width(const IGraphics& graphics);
QUILLOTRON_GRAPHICS_LINK int Height(const IGraphics& graphics);
QUILLOTRON_GRAPHICS_LINK float DrawScale(const IGraphics& graphics);
QUILLOTRON_GRAPHICS_LINK void ApplyScreenScale(IGraphics& graphics, float scale);
QUILLOTRON_GRAPHICS_LINK void QueryPointerPosition(IGraphics& graphics, float& x, float& y);
QUILLOTRON_GRAPHICS_LINK bool DispatchKeyDown(IGraphics& graphics, float x, float y,
                                              const IKeyPress& key);
QUILLOTRON_GRAPHICS_LINK bool DispatchKeyUp(IGraphics& graphics, float x, float y,
                                            const IKeyPress& key);
QUILLOTRON_GRAPHICS_LINK IControl* ControlWithTag(IGraphics& graphics,
                                                  int ctrlTag);  // null when none
// The control list (mControlList) only, not the special controls kept beside it.
QUILLOTRON_GRAPHICS_LINK int ListedControlCount(const IGraphics& graphics);
QUILLOTRON_GRAPHICS_LINK IControl* ListedControlAt(IGraphics& graphics, int index);

// A control (IControl).
QUILLOTRON_GRAPHICS_LINK int ValueCount(const IControl& control);
QUILLOTRON_GRAPHICS_LINK int ParamIdxOf(const IControl& control, int valIdx);  // -1 when unbound
QUILLOTRON_GRAPHICS_LINK void ApplyDelegateValue(IControl& control, double normalised, int valIdx);
QUILLOTRON_GRAPHICS_LINK void OnDelegateMessage(IControl& control, int msgTag, int dataSize,
                                                const void* data);
QUILLOTRON_GRAPHICS_LINK bool ReceivesMidi(const IControl& control);
QUILLOTRON_GRAPHICS_LINK void OnDelegateMidi(IControl& control, const IMidiMsg& msg);

#undef QUILLOTRON_GRAPHICS_LINK
}  // namespace link
}  // namespace igraphics
}  // namespace iplug
