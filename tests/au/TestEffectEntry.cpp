// The test effect module's two exported entry points: TestEffect_Factory and TestEffect_Entry.

#include "IPlugAUEntry.h"
#include "TestEffect.h"

IPLUG_AU_ENTRY_POINTS(TestEffect, TestEffect, nullptr)
