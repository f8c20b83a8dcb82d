#pragma once
// A first look at a document's bytes, before libxml2 reads them: one pass that bounds what
// libxml2's own reading costs. libxml2 compares each attribute of a start tag with each other one
// (a tag of 40000 attributes takes seconds), and it keeps a node for every tag, so a document of
// millions of tags costs gigabytes before any limit could count them. Reading the bytes as ASCII
// markup is only sound for encodings that write markup in ASCII, so others are refused.

#include <string_view>

namespace iplug::igraphics
{

struct IMarkupCounts
{
  bool asciiMarkup = true;      // UTF-8, ASCII, ISO-8859-n or windows-125n; no NUL byte
  long tags = 0;                // '<' and a name: every element libxml2 can make, and maybe more
  double attributePairs = 0.0;  // per tag, its attributes squared ('=' up to the next '<')
};

// [any-thread] Counts for the document's bytes, in time linear in their size.
IMarkupCounts ScanMarkup(std::string_view bytes);

}  // namespace iplug::igraphics
