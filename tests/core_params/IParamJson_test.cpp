/*
 * Writes single parameters as JSON and compares the text exactly, so the order of the fields, the
 * spacing and the six decimals are all part of what is fixed here.
 */
#include "IPlugParameter.h"

#include <gtest/gtest.h>

#include <string>

using iplug::IParam;

namespace
{
std::string Json(const IParam& p, int index)
{
  WDL_StringBuf json;
  p.WriteJson(json, index);
  return json.Get();
}

TEST(ParamJson, OneLineInFixedOrder)
{
  IParam p;
  p.SetupDouble("Cutoff", 0.5, 0, 1, 0.0001, "", 0, "FILTER");
  EXPECT_EQ(Json(p, 3),
            R"({"id":3, "name":"Cutoff", "type":"float", "min":0.000000, "max":1.000000, )"
            R"("default":0.500000, "rate":"control"})");

  // Four choices give a maximum of 3. The default of 20 lies outside that range and is written as
  // given, not clamped.
  IParam e;
  e.SetupEnum("Voices", 20, 4, "", 0, "");
  EXPECT_EQ(Json(e, 0),
            R"({"id":0, "name":"Voices", "type":"enum", "min":0.000000, "max":3.000000, )"
            R"("default":20.000000, "rate":"control"})");

  // A parameter that was never set up has no "type" field at all.
  IParam unset;
  EXPECT_EQ(Json(unset, 88),
            R"({"id":88, "name":"", "min":0.000000, "max":1.000000, "default":0.000000, )"
            R"("rate":"control"})");
}

TEST(ParamJson, NamesAreEscaped)
{
  const struct
  {
    const char* name;
    const char* escaped;
  } cases[] = {
      {"say \"hi\"", R"(say \"hi\")"},
      {"back\\slash", R"(back\\slash)"},
      {"tab\tnew\nline\x01", R"(tab\u0009new\u000aline\u0001)"},
      {"M\xC3\xA4rz \xE2\x82\xAC", "M\xC3\xA4rz \xE2\x82\xAC"},  // well-formed UTF-8 stays
      {"bad \xE9 byte", R"(bad \ufffd byte)"},                   // a Latin-1 byte is not UTF-8
      {"cut \xE2\x82", R"(cut \ufffd\ufffd)"},                   // a sequence cut short
      {"sur\xED\xA0\x80", R"(sur\ufffd\ufffd\ufffd)"},           // a UTF-16 surrogate
  };
  for (const auto& c : cases)
  {
    IParam p;
    p.SetupDouble(c.name, 0, 0, 1, 0.1);
    const std::string json = Json(p, 1);
    // The search includes the closing quote and comma, so extra characters after the name would
    // fail.
    EXPECT_NE(json.find(std::string("\"name\":\"") + c.escaped + "\", "), std::string::npos)
        << json;
  }
}
}  // namespace
