// Prints a JSON array of parameter descriptions whose names need escaping, written while the
// process runs under a locale with a decimal comma; check_json.py parses it with Python's json.

#include "IPlugParameter.h"

#include "CommaLocale.h"

#include <cstdio>

int main()
{
  CommaLocale comma;
  if (!comma.Active())
  {
    std::fprintf(stderr, "no locale with a decimal comma could be loaded\n");
    return 1;
  }
  const char* names[] = {"plain",
                         "say \"hi\"",
                         "back\\slash",
                         "tab\tnew\nline\x01\x1f",
                         "M\xC3\xA4rz \xE2\x82\xAC",
                         "bad \xE9 byte",
                         "cut \xE2\x82",
                         "{\"id\":1}",
                         ""};
  WDL_StringBuf json("[");
  int index = 0;
  for (const char* name : names)
  {
    iplug::IParam p;
    p.SetupDouble(name, 0.25, -1.5, 2.75, 0.01);
    if (index > 0)
      json.Append(", ");
    p.WriteJson(json, index++);
  }
  iplug::IParam unset;
  json.Append(", ");
  unset.WriteJson(json, index);
  json.Append("]");
  std::puts(json.Get());
  return 0;
}
