#pragma once
// The instrument editor's entry: the make-graphics function the plug-in class stores in its
// editor delegate. The layout function is Quillotron::LayoutEditor (QuillotronLayout.cpp).

class Quillotron;

namespace iplug::igraphics
{
class IGraphics;

inline constexpr int kEditorWidth = 928;
inline constexpr int kEditorHeight = 683;

// [main-thread] The editor's graphics object at 928 x 683, 60 frames a second, draw scale 1,
// finding its resources through the plug-in's bundle; owned by the caller. Null where the
// platform has no view.
IGraphics* MakeEditorGraphics(Quillotron& plug);

}  // namespace iplug::igraphics
