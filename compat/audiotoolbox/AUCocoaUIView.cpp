#include "AUCocoaUIView.h"

// Defined here so the interface's type information lives once, in this library, and a host's
// dynamic_cast finds it on an object a plug-in module made.
AUCocoaUIBase::~AUCocoaUIBase() = default;
