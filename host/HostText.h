#pragma once
// Small helpers of the host: CoreFoundation strings and dictionary values, four-character codes,
// JSON values and base64.

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFoundation.h"

namespace host
{

std::string StringOf(CFStringRef text);    // "" for null
std::string TakeString(CFStringRef text);  // StringOf, then releases the string
const void* DictionaryValue(CFDictionaryRef dict, const char* key);  // null when missing
SInt32 DictionaryNumber(CFDictionaryRef dict, const char* key);  // 0 when missing or not a number
std::string FourCCText(UInt32 code);  // four characters, '?' for any that cannot be shown
std::string JsonString(const std::string& text);  // quoted and escaped
std::string
JsonNumber(double value);  // shortest text that reads back the same; null when not finite
std::string Base64Encode(const std::vector<uint8_t>& bytes);
bool Base64Decode(const std::string& text,
                  std::vector<uint8_t>& bytes);  // false on any character outside the alphabet

}  // namespace host
