#pragma once
// Small text helpers of the host: CoreFoundation strings, JSON values and base64.

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFoundation.h"

namespace host
{

std::string StringOf(CFStringRef text); // "" for null
std::string TakeString(CFStringRef text); // StringOf, then releases the string
std::string JsonString(const std::string& text); // quoted and escaped
std::string JsonNumber(double value);             // shortest text that reads back the same; null when not finite
std::string Base64Encode(const std::vector<uint8_t>& bytes);
bool Base64Decode(const std::string& text, std::vector<uint8_t>& bytes); // false on any character outside the alphabet

} // namespace host
