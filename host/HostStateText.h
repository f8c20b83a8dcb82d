#pragma once
// The text form of a unit's saved state (its ClassInfo dictionary): "quillotron-state 1", then
// version, type, subtype, manufacturer, name and base64 data lines.

#include <string>

#include "CoreFoundation.h"

namespace host
{

// [main-thread] The text of a ClassInfo dictionary; false with a message when it lacks a key.
bool WriteStateText(CFDictionaryRef dict, std::string& text, std::string& error);

// [main-thread] A new dictionary (the caller releases it) from the text of a state file named
// path; null with a message naming path for anything damaged or incomplete.
CFMutableDictionaryRef ParseStateText(const std::string& text, const std::string& path,
                                      std::string& error);

}  // namespace host
