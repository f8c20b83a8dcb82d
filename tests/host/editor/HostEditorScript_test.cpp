/*
 * Tests the parser that turns an editor script into commands, with tables of script text and the
 * expected outcome. Parse names the script s.txt, so errors begin with that name and the line
 * number. Syntax, number ranges, total waiting time and backing scales are judged by the parser
 * alone. The size limits depend on the open editor, so CheckScriptSizes applies them afterwards to
 * the parsed commands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostEditorScript.h"

namespace
{

using host::ParseEditorScript;
using host::ScriptCommand;
using EKind = ScriptCommand::EKind;

// A refused script gives no commands, just as an empty one does, so callers look at error to tell
// the two apart.
std::vector<ScriptCommand> Parse(const std::string& script, std::string& error)
{
  std::vector<ScriptCommand> commands;
  error.clear();
  if (!ParseEditorScript(script, "s.txt", commands, error))
    commands.clear();
  return commands;
}

// Every blank is a blank: a line of form feeds or vertical tabs is empty, and any of them
// separates words.
TEST(HostEditorScript, EveryWhitespaceCharacterIsABlank)
{
  const struct
  {
    std::string script;
    size_t commands;
  } cases[] = {
      {"\f\n", 0},           {"\v\n", 0},
      {" \f\v\t\r\n", 0},    {"\f# a comment after a form feed\n", 0},
      {"move\f1\v2\r\n", 1}, {"move 1 2\f# comment\n", 1},
      {"type \fhello\n", 1},
  };
  for (const auto& c : cases)
  {
    std::string error;
    EXPECT_EQ(Parse(c.script, error).size(), c.commands) << testing::PrintToString(c.script);
    EXPECT_EQ(error, "") << testing::PrintToString(c.script);
  }
  std::string error;
  const auto moved = Parse("move\f1\v2\n", error);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].kind, EKind::kMove);
  EXPECT_EQ(moved[0].x, 1);
  EXPECT_EQ(moved[0].y, 2);
  const auto typed = Parse("type \fhello\n", error);
  ASSERT_EQ(typed.size(), 1u);
  EXPECT_EQ(typed[0].text, "hello");
}

// A number is a whole word in decimal; the error quotes the word, escaped.
TEST(HostEditorScript, ANumberIsAWholeDecimalWord)
{
  // strtod would take 0x10, inf and nan, so calling it and checking for leftover text is not
  // enough.
  const struct
  {
    // std::string and an explicit length keep the zero byte in the first case. \000 is a complete
    // octal escape, so the word is 1, a zero byte and 2; a parser that stopped at the zero would
    // read 1 and accept it.
    std::string script;
    std::string error;  // "" when the line is taken
  } cases[] = {
      {std::string("move 1\0002 3\n", 12), "s.txt:1: '1\\x002' is not a number"},
      {"move 0x10 3\n", "s.txt:1: '0x10' is not a number"},
      {"move inf 3\n", "s.txt:1: 'inf' is not a number"},
      {"move nan 3\n", "s.txt:1: 'nan' is not a number"},
      {"move 1e999 3\n", "s.txt:1: '1e999' is not a number"},
      {"move 1.5.2 3\n", "s.txt:1: '1.5.2' is not a number"},
      {"move +-1 3\n", "s.txt:1: '+-1' is not a number"},
      {"move 1,5 3\n", "s.txt:1: '1,5' is not a number"},
      {"menu 0x2\n", "s.txt:1: '0x2' is no menu item (N, A/B or -1)"},
      {"menu 1/\n", "s.txt:1: '1/' is no menu item (N, A/B or -1)"},
      {"menu /1\n", "s.txt:1: '/1' is no menu item (N, A/B or -1)"},
      {"menu 1//2\n", "s.txt:1: '1//2' is no menu item (N, A/B or -1)"},
      {"down 1 2 clicks=0x2\n", "s.txt:1: 'clicks=0x2' needs a count of 1 or more"},
      {"move -1.5 +2\n", ""},
      {"wheel 1 2 .5\n", ""},
      {"wait 1e3\n", ""},
      {"menu 1/2\n", ""},
      {"menu -1\n", ""},
  };
  for (const auto& c : cases)
  {
    std::string error;
    const auto commands = Parse(c.script, error);
    EXPECT_EQ(error, c.error) << testing::PrintToString(c.script);
    EXPECT_EQ(commands.size(), c.error.empty() ? 1u : 0u) << testing::PrintToString(c.script);
  }
  std::string error;
  EXPECT_EQ(Parse("menu 1/2\n", error).at(0).menuPath, (std::vector<int>{1, 2}));
  EXPECT_EQ(Parse("move -1.5 +2\n", error).at(0).y, 2);
}

// However long or strange the word, the message stays one short, printable line.
TEST(HostEditorScript, AnErrorQuotesAShortEscapedExcerpt)
{
  // Each \x01 grows to four characters once escaped, so the excerpt has to stay short after the
  // escaping and not merely before it.
  const std::string words[] = {
      std::string(8 << 20, 'x'),
      std::string(8 << 20, '\x01'),
      "\xff\xfe\x80 1 2",
  };
  for (const std::string& word : words)
  {
    std::string error;
    EXPECT_TRUE(Parse(word + "\n", error).empty());
    // Fatal, and cut to 120 characters, so that a failure here does not flood the log with an 8
    // MiB word.
    ASSERT_LT(error.size(), 120u) << error.substr(0, 120);
    EXPECT_EQ(error.rfind("s.txt:1: unknown command '", 0), 0u) << error;
    EXPECT_TRUE(
        std::all_of(error.begin(), error.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        << error;
  }
}

// A wait, and all of a script's waits together, last at most as long as a render may.
TEST(HostEditorScript, WaitsEndWithinTheLongestRender)
{
  const struct
  {
    std::string script;
    std::string error;
  } cases[] = {
      {"wait 1e9\n", "s.txt:1: wait 1e+09 ms is longer than the 24 hours a script may run"},
      {"wait 1e300\n", "s.txt:1: wait 1e+300 ms is longer than the 24 hours a script may run"},
      {"wait 86400000\n", ""},
      {"wait 43200000\nmove 1 1\nwait 43200001\n",
       "s.txt:3: the script's waits add up to more than the 24 hours a script may run"},
      {"wait -1\n", "s.txt:1: wait needs a time of 0 ms or more"},
  };
  for (const auto& c : cases)
  {
    std::string error;
    Parse(c.script, error);
    EXPECT_EQ(error, c.error) << c.script;
  }
}

// A backing scale outside what an editor takes is refused with the range; sizes are checked
// against the open editor's limits.
TEST(HostEditorScript, ScalesAndSizesOutsideTheEditorsLimitsAreRefused)
{
  const struct
  {
    std::string script;
    std::string error;
  } cases[] = {
      {"scale 100\n",
       "s.txt:1: scale 100 is outside the backing scales an editor takes (0.25 to 4)"},
      {"scale 0.1\n",
       "s.txt:1: scale 0.1 is outside the backing scales an editor takes (0.25 to 4)"},
      {"scale 0.25\nscale 4\n", ""},
      {"resize 0 10\n", "s.txt:1: resize needs a positive size"},
  };
  for (const auto& c : cases)
  {
    std::string error;
    Parse(c.script, error);
    EXPECT_EQ(error, c.error) << c.script;
  }

  // The limits run from half to twice the given size: 928 x 683 gives 464 x 341 (341.5 cut down)
  // up to 1856 x 1366. The last two cases below miss by one in width or height alone, so both axes
  // have to be checked.
  const host::EditorSizeLimits limits = host::EditorSizeLimitsFor(NSMakeSize(928, 683));
  const struct
  {
    std::string script;
    bool taken;
  } sizes[] = {
      {"resize 464 341\nresize 1856 1366\n", true},
      {"resize 100000 100000\n", false},
      {"resize 5000 5000\n", false},
      {"resize 463 683\n", false},
      {"resize 928 1367\n", false},
  };
  for (const auto& c : sizes)
  {
    std::string error;
    const auto commands = Parse(c.script, error);
    // The parser accepts even 100000 x 100000, as it is given no editor size.
    ASSERT_EQ(error, "");
    EXPECT_EQ(host::CheckScriptSizes(commands, limits, "s.txt", error), c.taken) << c.script;
    if (!c.taken)
    {
      EXPECT_EQ(error.rfind("s.txt:1: resize ", 0), 0u) << error;
      EXPECT_NE(error.find("(464 x 341 to 1856 x 1366)"), std::string::npos) << error;
    }
  }
}

}  // namespace
