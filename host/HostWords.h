#pragma once
// The words a user gives the host, on its command line or in an editor script, read and quoted
// by one rule: a number is a whole word in decimal, and a message quotes a short, escaped excerpt
// of a word, so that it stays one printable line whatever the word holds. [any-thread]

#include <string>

namespace host
{

// A whole word in decimal ("12", "-0.5", "+3", "1e3"): no blank, no hexadecimal, no "inf" or
// "nan", nothing after it, and finite. False otherwise, out unchanged.
bool ParseDecimalWord(const std::string& text, double& out);

// At most 40 characters of the word, each control, non-ASCII, backslash or quote byte written as
// \xNN, then "..." when the word was longer.
std::string Excerpt(const std::string& word);

}  // namespace host
