// One pass over the text per call, reading tokens as the CSS syntax module does: an escape is a
// backslash and up to six hex digits (one white space after them is part of it) or any other
// character but a newline.

#include "SkiaCssSyntax.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace iplug::igraphics
{

namespace
{
bool Hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
unsigned long HexValue(char c)
{
  return static_cast<unsigned long>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
}
bool Digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool NameChar(char c)
{
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Names and units are compared in ASCII lower case.
std::string LowerCase(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void AppendUtf8(std::string& out, unsigned long cp)
{
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    cp = 0xFFFD;
  if (cp < 0x80)
    out += static_cast<char>(cp);
  else if (cp < 0x800)
  {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  else if (cp < 0x10000)
  {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  else
  {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

class ICssReader
{
public:
  explicit ICssReader(std::string_view text) : mText(text) {}

  bool AtEnd() const { return mPos >= mText.size(); }
  char Peek(size_t ahead = 0) const
  {
    return mPos + ahead < mText.size() ? mText[mPos + ahead] : '\0';
  }
  // Never past the end: a reader that steps over a missing closer stays at the end.
  void Skip(size_t n = 1) { mPos = std::min(mPos + n, mText.size()); }
  size_t Pos() const { return mPos; }

  bool EscapeHere() const { return Peek() == '\\' && mPos + 1 < mText.size() && Peek(1) != '\n'; }
  bool NameHere() const { return NameChar(Peek()) || EscapeHere(); }

  // Whitespace and comments.
  void SkipBlank()
  {
    for (;;)
      if (Space(Peek()))
        Skip();
      else if (Peek() == '/' && Peek(1) == '*')
      {
        const size_t end = mText.find("*/", mPos + 2);
        mPos = end == std::string_view::npos ? mText.size() : end + 2;
      }
      else
        return;
  }

  // After the backslash.
  void Escape(std::string& out)
  {
    Skip();
    unsigned long cp = 0;
    int digits = 0;
    while (digits < 6 && Hex(Peek()))
    {
      cp = cp * 16 + HexValue(Peek());
      Skip();
      ++digits;
    }
    if (digits == 0)
    {
      out += Peek();
      Skip();
      return;
    }
    if (Space(Peek()))
      Skip();
    AppendUtf8(out, cp);
  }

  std::string Name()
  {
    std::string out;
    while (NameHere())
      if (Peek() == '\\')
        Escape(out);
      else
      {
        out += Peek();
        Skip();
      }
    return out;
  }

  // A number as CSS writes one: a sign, digits with a fraction or a fraction alone, and an
  // exponent only where a digit follows the 'e' ("2em" is 2 em).
  bool Number(double& value)
  {
    size_t end = mPos + (Peek() == '+' || Peek() == '-' ? 1 : 0);
    const auto digits = [&]
    {
      const size_t start = end;
      while (end < mText.size() && Digit(mText[end]))
        ++end;
      return end - start;
    };
    size_t written = digits();
    if (end + 1 < mText.size() && mText[end] == '.' && Digit(mText[end + 1]))
    {
      ++end;
      written += digits();
    }
    if (written == 0)
      return false;
    if (end < mText.size() && (mText[end] | 0x20) == 'e')
    {
      const size_t mark = end;
      ++end;
      if (end < mText.size() && (mText[end] == '+' || mText[end] == '-'))
        ++end;
      if (digits() == 0)
        end = mark;
    }
    const char* first = mText.data() + mPos + (Peek() == '+' ? 1 : 0);  // from_chars takes no '+'
    const auto [last, error] = std::from_chars(first, mText.data() + end, value);
    if (error != std::errc() || last != mText.data() + end || !std::isfinite(value))
      return false;
    mPos = end;
    return true;
  }

  // After the opening quote; up to and past the closing one.
  std::string String(char quote)
  {
    std::string out;
    while (!AtEnd() && Peek() != quote)
      if (Peek() == '\\')
      {
        if (Peek(1) == '\n')
          Skip(2);
        else
          Escape(out);
      }
      else
      {
        out += Peek();
        Skip();
      }
    Skip();
    return out;
  }

  // After "url(": a quoted string or the raw url token, up to and past the ')'.
  std::string Url()
  {
    SkipBlank();
    std::string out;
    if (Peek() == '"' || Peek() == '\'')
    {
      const char quote = Peek();
      Skip();
      out = String(quote);
      while (!AtEnd() && Peek() != ')')
        Skip();
    }
    else
      while (!AtEnd() && Peek() != ')')
        if (Peek() == '\\')
          Escape(out);
        else
        {
          if (!Space(Peek()))
            out += Peek();
          Skip();
        }
    Skip();
    return out;
  }

  // Any one token's worth; url() targets go to urls when given.
  void Token(std::vector<std::string>* urls)
  {
    const char c = Peek();
    if (c == '"' || c == '\'')
    {
      Skip();
      String(c);
    }
    else if (NameHere())
    {
      const std::string name = Name();
      if (Peek() == '(' && name.size() == 3 && std::tolower(name[0]) == 'u' &&
          std::tolower(name[1]) == 'r' && std::tolower(name[2]) == 'l')
      {
        Skip();
        std::string url = Url();
        if (urls)
          urls->push_back(std::move(url));
      }
    }
    else if (c == '/' && Peek(1) == '*')
      SkipBlank();
    else
      Skip();
  }

  // Up to (not past) one of the stop characters outside strings, comments and brackets.
  std::string_view Until(const char* stops)
  {
    const size_t start = mPos;
    int depth = 0;
    while (!AtEnd())
    {
      const char c = Peek();
      if (depth == 0 && std::string_view(stops).find(c) != std::string_view::npos)
        break;
      if (c == '(' || c == '[' || c == '{')
        ++depth;
      else if ((c == ')' || c == ']' || c == '}') && depth > 0)
        --depth;
      Token(nullptr);
    }
    return mText.substr(start, mPos - start);
  }

private:
  std::string_view mText;
  size_t mPos = 0;
};

// The last compound of one selector.
ICssSubject Subject(std::string_view selector)
{
  ICssSubject subject;
  ICssReader r(selector);
  bool combinator = false;  // a new compound starts with what comes next
  while (!r.AtEnd())
  {
    const char c = r.Peek();
    if (Space(c) || c == '>' || c == '+' || c == '~' || (c == '/' && r.Peek(1) == '*'))
    {
      combinator = combinator || c != '/';
      r.SkipBlank();
      if (c != '/' && !Space(c))
        r.Skip();
      continue;
    }
    if (combinator)
      subject = ICssSubject{};
    combinator = false;
    if (c == '#')
    {
      r.Skip();
      subject.id = r.Name();
    }
    else if (c == '.')
    {
      r.Skip();
      subject.classes.push_back(r.Name());
    }
    else if (c == '[' || c == ':')
    {
      if (c == '[')
        r.Until("]");
      else
      {
        r.Skip();
        if (r.Peek() == ':')
          r.Skip();
        r.Name();
        if (r.Peek() == '(')
        {
          r.Skip();
          r.Until(")");
        }
      }
      r.Skip();
    }
    else if (r.NameHere())
      subject.type = r.Name();
    else
      r.Token(nullptr);
  }
  return subject;
}
}  // namespace

bool CssNumbers(std::string_view value, std::vector<ICssNumber>& out)
{
  ICssReader r(value);
  for (;;)
  {
    r.SkipBlank();
    if (r.AtEnd())
      return true;
    if (r.Peek() == ',')
    {
      r.Skip();
      continue;
    }
    ICssNumber number;
    if (!r.Number(number.value))
      return false;
    if (r.Peek() == '%')
    {
      number.unit.push_back('%');
      r.Skip();
    }
    else if (r.NameHere())
      number.unit = LowerCase(r.Name());
    out.push_back(std::move(number));
  }
}

void CssUrls(std::string_view text, std::vector<std::string>& out)
{
  ICssReader r(text);
  while (!r.AtEnd())
    r.Token(&out);
}

void CssDeclarations(std::string_view block, std::vector<ICssDeclaration>& out)
{
  ICssReader r(block);
  while (!r.AtEnd())
  {
    r.SkipBlank();
    std::string name = r.Name();
    r.SkipBlank();
    if (!name.empty() && r.Peek() == ':')
    {
      r.Skip();
      out.push_back({LowerCase(std::move(name)), std::string(r.Until(";"))});
    }
    else
      r.Until(";");
    r.Skip();
  }
}

bool CssRules(std::string_view sheet, std::vector<ICssRule>& out)
{
  bool imports = false;
  ICssReader r(sheet);
  while (!r.AtEnd())
  {
    r.SkipBlank();
    if (r.AtEnd())
      break;
    if (r.Peek() == '@')
    {
      r.Skip();
      imports = imports || LowerCase(r.Name()) == "import";
      r.Until(";{");
      if (r.Peek() == '{')
        r.Skip();  // the block's rules are read as rules
      else
        r.Skip();
      continue;
    }
    if (r.Peek() == '}' || r.Peek() == ';')
    {
      r.Skip();
      continue;
    }
    const std::string_view prelude = r.Until("{");
    r.Skip();
    const std::string_view block = r.Until("}");
    r.Skip();
    ICssRule rule;
    ICssReader list(prelude);
    while (!list.AtEnd())
    {
      rule.subjects.push_back(Subject(list.Until(",")));
      list.Skip();
    }
    rule.declarations = std::string(block);
    out.push_back(std::move(rule));
  }
  return imports;
}

}  // namespace iplug::igraphics
