// The editor test module's entry points (EditorTest_Factory, EditorTest_Entry) and its
// view-factory class EditorTest_View.

#include "EditorTestPlugin.h"
#include "IPlugAUEntry.h"
#include "IPlugAUViewFactory.h"

IPLUG_AU_ENTRY_POINTS(EditorTest, EditorTestPlugin, "EditorTest_View")
IPLUG_AU_VIEW_FACTORY("EditorTest_View")
