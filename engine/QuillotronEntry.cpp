// The instrument module's two exported entry points: Quillotron_Factory and Quillotron_Entry.

#include "IPlugAUEntry.h"
#include "Quillotron.h"

IPLUG_AU_ENTRY_POINTS(Quillotron, Quillotron, "Quillotron_View")
