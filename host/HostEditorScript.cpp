#include "HostEditorScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "EventTranslation.h"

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

bool Number(const std::string& text, double& out)
{
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end || errno || !std::isfinite(v))
    return false;
  out = v;
  return true;
}

bool Integer(const std::string& text, int& out)
{
  double v = 0;
  if (!Number(text, v) || v != std::floor(v) || std::fabs(v) > 1e6)
    return false;
  out = static_cast<int>(v);
  return true;
}

// The line without its comment and outer blanks.
std::string Content(const std::string& line)
{
  std::string text;
  for (size_t i = 0; i < line.size(); ++i)
  {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
      break;
    text += line[i];
  }
  const size_t first = text.find_first_not_of(" \t\r");
  const size_t last = text.find_last_not_of(" \t\r");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

class LineParser
{
public:
  LineParser(int line, const std::string& content) : mLine(line), mContent(content)
  {
    std::istringstream words(content);
    for (std::string w; words >> w;)
      mWords.push_back(w);
  }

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
      return Fail(error, "unknown command '" + name + "'");

    switch (command.kind)
    {
      case EKind::kMove:
      case EKind::kDrag:
      case EKind::kUp:
        return Count(2, 2, error) && Point(command, error);
      case EKind::kDown:
        return Count(2, 8, error) && Point(command, error) && DownWords(command, error);
      case EKind::kWheel:
        return Count(3, 3, error) && Point(command, error) && Value(3, command.value, error);
      case EKind::kKey:
        return Count(1, 5, error) && KeyWords(command, error);
      case EKind::kType:
      case EKind::kText:
        command.text = Rest();
        return !command.text.empty() || Fail(error, name + " needs a text");
      case EKind::kMenu:
        return Count(1, 1, error) && MenuPath(command, error);
      case EKind::kTextCancel:
        return Count(0, 0, error);
      case EKind::kWait:
        return Count(1, 1, error) && Value(1, command.value, error) &&
               (command.value >= 0 || Fail(error, "wait needs a time of 0 ms or more"));
      case EKind::kResize:
        return Count(2, 2, error) && Point(command, error) &&
               ((command.x > 0 && command.y > 0) || Fail(error, "resize needs a positive size"));
      case EKind::kScale:
        return Count(1, 1, error) && Value(1, command.value, error) &&
               (command.value > 0 || Fail(error, "scale needs a positive factor"));
      case EKind::kShot:
      case EKind::kParams:
      case EKind::kState:
        command.text = Rest();
        return Count(1, 1, error);
    }
    return false;
  }

private:
  bool Fail(std::string& error, const std::string& what)
  {
    error = "line " + std::to_string(mLine) + ": " + what;
    return false;
  }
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
    return Number(mWords[index], out) || Fail(error, "'" + mWords[index] + "' is not a number");
  }
  bool Point(ScriptCommand& c, std::string& error)
  {
    return Value(1, c.x, error) && Value(2, c.y, error);
  }
  bool Modifier(const std::string& word, ScriptCommand& c)
  {
    const NSUInteger flag = compat::ModifierFlagForName(word);
    c.flags |= flag;
    return flag != 0;
  }
  bool DownWords(ScriptCommand& c, std::string& error)
  {
    for (size_t i = 3; i < mWords.size(); ++i)
    {
      const std::string& w = mWords[i];
      if (w == "right")
        c.right = true;
      else if (w.rfind("clicks=", 0) == 0)
      {
        if (!Integer(w.substr(7), c.clicks) || c.clicks < 1)
          return Fail(error, "'" + w + "' needs a count of 1 or more");
      }
      else if (!Modifier(w, c))
        return Fail(error, "unknown word '" + w + "' for down");
    }
    return true;
  }
  bool KeyWords(ScriptCommand& c, std::string& error)
  {
    c.text = mWords[1];
    for (size_t i = 2; i < mWords.size(); ++i)
    {
      if (!Modifier(mWords[i], c))
        return Fail(error, "unknown modifier '" + mWords[i] + "'");
    }
    compat::KeyStroke stroke;
    return compat::KeyStrokeForName(c.text, c.flags, stroke) ||
           Fail(error, "unknown key '" + c.text + "'");
  }
  bool MenuPath(ScriptCommand& c, std::string& error)
  {
    const std::string& path = mWords[1];
    if (path == "-1")
      return true;
    std::istringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');)
    {
      int index = 0;
      if (!Integer(part, index) || index < 0)
        return Fail(error, "'" + path + "' is no menu item (N, A/B or -1)");
      c.menuPath.push_back(index);
    }
    return !c.menuPath.empty() || Fail(error, "menu needs an item");
  }
  // Everything after the command word, as written.
  std::string Rest() const
  {
    const size_t space = mContent.find_first_of(" \t");
    if (space == std::string::npos)
      return "";
    const size_t start = mContent.find_first_not_of(" \t", space);
    return start == std::string::npos ? "" : mContent.substr(start);
  }

  int mLine;
  std::string mContent;
  std::vector<std::string> mWords;
};

}  // namespace

bool ParseEditorScript(const std::string& script, std::vector<ScriptCommand>& commands,
                       std::string& error)
{
  std::istringstream lines(script);
  int number = 0;
  for (std::string line; std::getline(lines, line);)
  {
    ++number;
    const std::string content = Content(line);
    if (content.empty())
      continue;
    ScriptCommand command;
    if (!LineParser(number, content).Parse(command, error))
      return false;
    commands.push_back(command);
  }
  return true;
}

}  // namespace host
