// The canvas editor test module's entry points (CanvasEditorTest_Factory, CanvasEditorTest_Entry)
// and its view-factory class CanvasEditorTest_View.

#include "CanvasEditorTestPlugin.h"
#include "IPlugAUEntry.h"
#include "IPlugAUViewFactory.h"

IPLUG_AU_ENTRY_POINTS(CanvasEditorTest, CanvasEditorTestPlugin, "CanvasEditorTest_View")
IPLUG_AU_VIEW_FACTORY("CanvasEditorTest_View")
