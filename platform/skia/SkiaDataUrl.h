#pragma once
// data: URLs as librsvg loads them for <image>, <feImage>, <use>, url() references and style
// sheets: "data:[type][;base64],payload", the payload percent-decoded, then base64-decoded when
// marked so (white space in base64 ignored). No other scheme is ever loaded here: librsvg is given
// no base URL, so it refuses every other reference without opening a file.

#include <string>
#include <string_view>

namespace iplug::igraphics
{

// [any-thread] Whether the reference is a data: URL (the scheme in any case, after white space).
bool IsDataUrl(std::string_view url);

// [any-thread] The payload of a data: URL; false when it cannot be decoded. The payload is never
// longer than the URL.
bool DecodeDataUrl(std::string_view url, std::string& payload);

}  // namespace iplug::igraphics
