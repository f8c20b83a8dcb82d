#include <gtest/gtest.h>

#include <string>

#include "PrintablePath.h"

namespace
{

struct PathCase
{
  const char* what;
  std::string path;
  std::string printed;
};

// Text, UTF-8 included, prints as it is; whatever could act on a terminal or is not text prints
// as \xNN, and the path is never cut short.
TEST(PrintablePath, EscapesWhatATerminalWouldActOnAndKeepsText)
{
  const std::string longName(300, 'a');
  const PathCase cases[] = {
      {"plain", "out/demo.wav", "out/demo.wav"},
      {"UTF-8 text", "M\xC3\xBCsik/\xE6\x97\xA5\xF0\x9F\x8E\xB5.wav",
       "M\xC3\xBCsik/\xE6\x97\xA5\xF0\x9F\x8E\xB5.wav"},
      {"escape sequence", "a\x1B[2Jb.wav", "a\\x1B[2Jb.wav"},
      {"newline and tab", "a\nb\t.wav", "a\\x0Ab\\x09.wav"},
      {"delete", "a\x7F.wav", "a\\x7F.wav"},
      {"backslash", "a\\x41.wav", "a\\x5Cx41.wav"},
      {"C1 control (CSI)",
       "a\xC2\x9B"
       "2J",
       "a\\xC2\\x9B2J"},
      {"stray continuation byte", "a\x80z", "a\\x80z"},
      {"Latin-1 byte", "caf\xE9.wav", "caf\\xE9.wav"},
      {"cut sequence at the end", "a\xE6\x97", "a\\xE6\\x97"},
      {"overlong slash", "a\xC0\xAF", "a\\xC0\\xAF"},
      {"surrogate", "a\xED\xA0\x80", "a\\xED\\xA0\\x80"},
      {"past U+10FFFF", "a\xF4\x90\x80\x80", "a\\xF4\\x90\\x80\\x80"},
      {"long path kept whole", longName + "\x1B", longName + "\\x1B"},
  };
  for (const PathCase& c : cases)
    EXPECT_EQ(host::files::PrintablePath(c.path), c.printed) << c.what;
}

}  // namespace
