/*
 * Turns the text of an editor script into a list of ScriptCommand values, refusing the script at
 * its first unusable line. ParseEditorScript cuts the text into lines, strips each to its content
 * and gives it to a LineParser, which splits it into words, finds the command's kind in kCommands
 * and fills in the fields that kind uses. Resize limits depend on an open editor, so
 * CheckScriptSizes goes over the parsed commands in a second pass, with the limits
 * EditorSizeLimitsFor works out. Both passes place their errors with ScriptPlace.
 */
#include "HostEditorScript.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "EventTranslation.h"
#include "HostCommands.h"
#include "HostWords.h"
#include "PrintablePath.h"

namespace host
{

namespace
{

using EKind = ScriptCommand::EKind;

struct CommandEntry
{
  const char* name;
  EKind kind;
};

// Read in both directions: LineParser::Parse goes from word to kind, CommandName from kind to
// word. A new kind needs an entry here and a case in Parse.
constexpr CommandEntry kCommands[] = {
    {"move", EKind::kMove},     {"down", EKind::kDown},
    {"drag", EKind::kDrag},     {"up", EKind::kUp},
    {"wheel", EKind::kWheel},   {"key", EKind::kKey},
    {"type", EKind::kType},     {"menu", EKind::kMenu},
    {"text", EKind::kText},     {"text-cancel", EKind::kTextCancel},
    {"wait", EKind::kWait},     {"resize", EKind::kResize},
    {"scale", EKind::kScale},   {"shot", EKind::kShot},
    {"params", EKind::kParams}, {"state", EKind::kState},
};

// A script runs on the virtual clock for at most as long as a render may last.
constexpr double kMaxScriptMs = kMaxRenderSeconds * 1000.0;

// Rounds to whole hours, so the text is exact only while kMaxRenderSeconds is a multiple of 3600.
std::string MaxScriptText()
{
  return std::to_string(std::lround(kMaxRenderSeconds / 3600)) + " hours";
}

// Every blank of the C locale: words are split on each of them, so each one is a blank alike.
constexpr const char* kBlanks = " \t\n\v\f\r";

// strchr also finds the terminating zero of kBlanks, so without the first test a zero byte in a
// script would count as a blank.
bool IsBlank(char c) { return c != '\0' && std::strchr(kBlanks, c) != nullptr; }

// The floor test refuses fractions such as 2.5, and the bound of a million keeps the cast within
// int. On failure out keeps its old value.
bool Integer(const std::string& text, int& out)
{
  double v = 0;
  if (!ParseDecimalWord(text, v) || v != std::floor(v) || std::fabs(v) > 1e6)
    return false;
  out = static_cast<int>(v);
  return true;
}

// A word as an error quotes it.
std::string Quoted(const std::string& word) { return '\'' + Excerpt(word) + '\''; }

// %g keeps six significant digits and drops trailing zeros: 0.25 gives "0.25" and 4.0 gives "4".
std::string Decimal(double v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The line without its comment and outer blanks.
std::string Content(const std::string& line)
{
  // A '#' inside a word is part of it: "shot a#1.png" stays whole, while "wait 5 # pause" is cut
  // before the '#' and trimmed to "wait 5".
  size_t end = 0;
  for (; end < line.size(); ++end)
    if (line[end] == '#' && (end == 0 || IsBlank(line[end - 1])))
      break;
  const std::string text = line.substr(0, end);
  const size_t first = text.find_first_not_of(kBlanks);
  const size_t last = text.find_last_not_of(kBlanks);
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Parses one line. The words serve commands with separate arguments; the content is kept beside
// them because a text argument must keep its inner blanks, which splitting loses.
class LineParser
{
public:
  // name: the script's, borrowed; content: a line with something in it (Content() is not empty).
  LineParser(const std::string& name, int line, const std::string& content)
      : mName(name), mLine(line), mContent(content)
  {
    for (size_t start = content.find_first_not_of(kBlanks); start != std::string::npos;)
    {
      // For the last word end is npos: substr clamps the huge length to the rest of the line, and
      // the next search, starting at npos, finds nothing and ends the loop.
      const size_t end = content.find_first_of(kBlanks, start);
      mWords.push_back(content.substr(start, end - start));
      start = content.find_first_not_of(kBlanks, end);
    }
  }

  // Needs at least one word, which non-empty content guarantees. On false the command may be
  // partly filled, so the caller must drop it.
  bool Parse(ScriptCommand& command, std::string& error)
  {
    command.line = mLine;
    const std::string& name = mWords[0];
    bool known = false;
    for (const CommandEntry& entry : kCommands)
    {
      if (name == entry.name)
      {
        command.kind = entry.kind;
        known = true;
      }
    }
    if (!known)
      return Fail(error, "unknown command " + Quoted(name));

    // In the chains below Count comes first where words are then read by index, since Value, Point
    // and MenuPath don't check the index themselves. The first check that fails ends the chain, so
    // its message is the one reported.
    switch (command.kind)
    {
      case EKind::kMove:
      case EKind::kDrag:
      case EKind::kUp:
        return Count(2, 2, error) && Point(command, error);
      // Two coordinates and up to six words: right, four modifiers and clicks=N.
      case EKind::kDown:
        return Count(2, 8, error) && Point(command, error) && DownWords(command, error);
      case EKind::kWheel:
        return Count(3, 3, error) && Point(command, error) && Value(3, command.value, error);
      case EKind::kKey:
        return Count(1, 5, error) && KeyWords(command, error);
      case EKind::kType:
      case EKind::kText:
        // Taken from the line rather than the words, so "type a  b" keeps both blanks between a
        // and b.
        command.text = Rest();
        return !command.text.empty() || Fail(error, name + " needs a text");
      case EKind::kMenu:
        return Count(1, 1, error) && MenuPath(command, error);
      case EKind::kTextCancel:
        return Count(0, 0, error);
      case EKind::kWait:
        // This limits a single wait; ParseEditorScript limits their sum.
        return Count(1, 1, error) && Value(1, command.value, error) &&
               (command.value >= 0 || Fail(error, "wait needs a time of 0 ms or more")) &&
               (command.value <= kMaxScriptMs ||
                Fail(error, "wait " + Decimal(command.value) + " ms is longer than the " +
                                MaxScriptText() + " a script may run"));
      case EKind::kResize:
        // Point stores the width in x and the height in y, where CheckScriptSizes reads them.
        return Count(2, 2, error) && Point(command, error) &&
               ((command.x > 0 && command.y > 0) || Fail(error, "resize needs a positive size"));
      case EKind::kScale:
        return Count(1, 1, error) && Value(1, command.value, error) &&
               ((command.value >= kMinBackingScale && command.value <= kMaxBackingScale) ||
                Fail(error, "scale " + Decimal(command.value) +
                                " is outside the backing scales an editor takes (" +
                                BackingScaleRange() + ")"));
      case EKind::kShot:
      case EKind::kParams:
      case EKind::kState:
        // With exactly one argument allowed, the rest of the line is that one word, so a file name
        // can't contain blanks.
        command.text = Rest();
        return Count(1, 1, error);
    }
    // Every kind has a case that returns. Leaving out a default lets the compiler warn when a new
    // kind has none.
    return false;
  }

private:
  // Returns false in every case, so "check || Fail(...)" sets the message and gives the result in
  // one expression.
  bool Fail(std::string& error, const std::string& what)
  {
    error = ScriptPlace(mName, mLine) + ": " + what;
    return false;
  }
  // Counts the arguments without the command word; both bounds are inclusive. The message for too
  // few names the lower bound, even where more are allowed.
  bool Count(size_t lo, size_t hi, std::string& error)
  {
    const size_t n = mWords.size() - 1;
    if (n < lo)
      return Fail(error,
                  mWords[0] + " needs " + std::to_string(lo) + " argument" + (lo == 1 ? "" : "s"));
    if (n > hi)
      return Fail(error, "too many arguments for " + mWords[0]);
    return true;
  }
  bool Value(size_t index, double& out, std::string& error)
  {
    return ParseDecimalWord(mWords[index], out) ||
           Fail(error, Quoted(mWords[index]) + " is not a number");
  }
  bool Point(ScriptCommand& c, std::string& error)
  {
    return Value(1, c.x, error) && Value(2, c.y, error);
  }
  // A flag of 0 means the word is no modifier. Flags are combined with OR, so their order doesn't
  // matter and a repeated one changes nothing.
  bool Modifier(const std::string& word, ScriptCommand& c)
  {
    const NSUInteger flag = compat::ModifierFlagForName(word);
    c.flags |= flag;
    return flag != 0;
  }
  bool DownWords(ScriptCommand& c, std::string& error)
  {
    // Words 0 to 2 are the command, X and Y.
    for (size_t i = 3; i < mWords.size(); ++i)
    {
      const std::string& w = mWords[i];
      if (w == "right")
        c.right = true;
      else if (w.rfind("clicks=", 0) == 0)
      {
        // Skips the seven characters of "clicks=". A written 0 is refused because 0 in the field
        // stands for a command without a count.
        if (!Integer(w.substr(7), c.clicks) || c.clicks < 1)
          return Fail(error, Quoted(w) + " needs a count of 1 or more");
      }
      else if (!Modifier(w, c))
        return Fail(error, "unknown word " + Quoted(w) + " for down");
    }
    return true;
  }
  bool KeyWords(ScriptCommand& c, std::string& error)
  {
    c.text = mWords[1];
    for (size_t i = 2; i < mWords.size(); ++i)
    {
      if (!Modifier(mWords[i], c))
        return Fail(error, "unknown modifier " + Quoted(mWords[i]));
    }
    // Only the lookup's success matters here: it finds an unknown key before the script runs, and
    // the stroke itself is dropped. The modifiers must be collected first, since the lookup takes
    // them too.
    compat::KeyStroke stroke;
    return compat::KeyStrokeForName(c.text, c.flags, stroke) ||
           Fail(error, "unknown key " + Quoted(c.text));
  }
  bool MenuPath(ScriptCommand& c, std::string& error)
  {
    const std::string& path = mWords[1];
    // Leaves menuPath empty, which stands for dismissing the menu. It has to come before the loop,
    // which refuses negative indices.
    if (path == "-1")
      return true;
    // Every index between the slashes, an empty one too ("1/" is no item).
    for (size_t start = 0;;)
    {
      // For "2/0" the slash is at 1, so 2 is stored and start becomes 2; no slash follows, so 0 is
      // stored and the path is {2, 0}. Without a slash, substr clamps the length to the rest of
      // the path.
      const size_t slash = path.find('/', start);
      int index = 0;
      if (!Integer(path.substr(start, slash - start), index) || index < 0)
        return Fail(error, Quoted(path) + " is no menu item (N, A/B or -1)");
      c.menuPath.push_back(index);
      if (slash == std::string::npos)
        return true;
      start = slash + 1;
    }
  }
  // Everything after the command word, as written.
  std::string Rest() const
  {
    // The content starts with the command word, so the first blank is the end of that word.
    const size_t space = mContent.find_first_of(kBlanks);
    if (space == std::string::npos)
      return "";
    const size_t start = mContent.find_first_not_of(kBlanks, space);
    return start == std::string::npos ? "" : mContent.substr(start);
  }

  const std::string& mName;  // the script's
  int mLine;
  std::string mContent;
  std::vector<std::string> mWords;
};

std::string SizeText(NSSize size) { return Decimal(size.width) + " x " + Decimal(size.height); }

}  // namespace

// The result points to a string literal and stays valid for the whole run; a kind without a table
// entry gives an empty string.
const char* CommandName(EKind kind)
{
  for (const CommandEntry& entry : kCommands)
    if (entry.kind == kind)
      return entry.name;
  return "";
}

std::string BackingScaleRange()
{
  return Decimal(kMinBackingScale) + " to " + Decimal(kMaxBackingScale);
}

EditorSizeLimits EditorSizeLimitsFor(NSSize opening)
{
  // Rounding down keeps the lower limit on whole points: half of 683 is 341.5, so 341 is still
  // accepted.
  return {NSMakeSize(std::floor(opening.width / 2), std::floor(opening.height / 2)),
          NSMakeSize(opening.width * 2, opening.height * 2)};
}

bool CheckScriptSizes(const std::vector<ScriptCommand>& commands, const EditorSizeLimits& limits,
                      const std::string& name, std::string& error)
{
  for (const ScriptCommand& c : commands)
  {
    if (c.kind != EKind::kResize)
      continue;
    // Both limits are themselves accepted.
    if (c.x < limits.smallest.width || c.x > limits.largest.width || c.y < limits.smallest.height ||
        c.y > limits.largest.height)
    {
      error = ScriptPlace(name, c.line) + ": resize " + SizeText(NSMakeSize(c.x, c.y)) +
              " is outside the sizes the editor takes (" + SizeText(limits.smallest) + " to " +
              SizeText(limits.largest) + ")";
      return false;
    }
  }
  return true;
}

std::string ScriptPlace(const std::string& name, int line)
{
  return files::PrintablePath(name) + ":" + std::to_string(line);
}

// Commands are appended as lines pass, so after a failure the list still holds those before the
// refused line; use it only when this returns true.
bool ParseEditorScript(const std::string& script, const std::string& name,
                       std::vector<ScriptCommand>& commands, std::string& error)
{
  std::istringstream lines(script);
  int number = 0;
  double waited = 0;
  for (std::string line; std::getline(lines, line);)
  {
    // Counted before blank and comment lines are skipped, so messages give the line's number in
    // the file.
    ++number;
    const std::string content = Content(line);
    if (content.empty())
      continue;
    // A fresh command for each line, so no flags, clicks or menu path carry over from the line
    // before.
    ScriptCommand command;
    if (!LineParser(name, number, content).Parse(command, error))
      return false;
    // The sum grows only for waits, because the kind is tested first. A total equal to the limit
    // passes.
    if (command.kind == EKind::kWait && (waited += command.value) > kMaxScriptMs)
    {
      error = ScriptPlace(name, number) + ": the script's waits add up to more than the " +
              MaxScriptText() + " a script may run";
      return false;
    }
    commands.push_back(command);
  }
  return true;
}

}  // namespace host
