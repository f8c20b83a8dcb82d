// The instrument module's two exported entry points (Quillotron_Factory, Quillotron_Entry) and its
// view-factory class Quillotron_View, registered while the module is loaded.

#include "IPlugAUEntry.h"
#include "IPlugAUViewFactory.h"
#include "Quillotron.h"

IPLUG_AU_ENTRY_POINTS(Quillotron, Quillotron, "Quillotron_View")
IPLUG_AU_VIEW_FACTORY("Quillotron_View")
