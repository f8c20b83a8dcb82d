#pragma once
// The pieces of CSS syntax the SVG limits read, tokenized as librsvg's CSS parser tokenizes them:
// comments skipped, escapes decoded in identifiers, units, strings and url() tokens, so
// url(#\70 at) names "#pat", U\52L(#a) is a url() too and 2p\78 is 2px. Only what a document
// can make librsvg draw is read: url() targets, numbers, declarations, and for each rule the parts
// of its selectors that decide which elements it can match.

#include <string>
#include <string_view>
#include <vector>

namespace iplug::igraphics
{

struct ICssDeclaration
{
  std::string name;  // lower case, unescaped
  std::string value;
};

// The part of a selector that an element must match itself (the last compound: `g > rect.a`
// gives type "rect" and class "a"); what it asks of ancestors, attributes and states is left out,
// so it matches every element the selector can match, and maybe more.
struct ICssSubject
{
  std::string type;  // empty for any
  std::string id;    // empty for any
  std::vector<std::string> classes;
};

struct ICssRule
{
  std::vector<ICssSubject> subjects;  // one per selector of the list
  std::string declarations;           // the block's text
};

// A number, percentage or dimension token ("12", "50%", "3e7PX", "2p\78").
struct ICssNumber
{
  double value = 0.0;
  std::string unit;  // unescaped, in lower case (librsvg takes units in any case); "%", or empty
};

// [any-thread] Appends the numeric tokens of a value ("1px, 2 /**/ 3") in order, skipping the
// blanks, comments and commas between them. False when the value holds any other token, or a
// number beyond a double.
bool CssNumbers(std::string_view value, std::vector<ICssNumber>& out);

// [any-thread] Appends the target of each url() in text, unescaped (quoted or not).
void CssUrls(std::string_view text, std::vector<std::string>& out);

// [any-thread] Appends the declarations of a block ("fill: red; filter: url(#f)").
void CssDeclarations(std::string_view block, std::vector<ICssDeclaration>& out);

// [any-thread] Appends the qualified rules of a style sheet; rules inside at-rules (@media) are
// taken as rules too. True when the sheet holds an @import.
bool CssRules(std::string_view sheet, std::vector<ICssRule>& out);

}  // namespace iplug::igraphics
