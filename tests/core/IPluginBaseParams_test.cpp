/*
 * Checks the operations IPluginBase offers on index ranges and named groups of parameters: set up,
 * clone, copy, default, randomise and visit. ParamPlugin gives eight parameters distinct names and
 * values, so comparing the whole list before and after shows which entries an operation touched.
 * Range calls report refusal by returning false and must then leave everything as it was.
 */
#include "IPluginBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace iplug
{
namespace
{

// Eight parameters P0 to P7, with "AMP" at 0 to 2, "FM" at 3 to 5 and no group at 6 and 7.
class ParamPlugin : public IPluginBase
{
public:
  ParamPlugin() : IPluginBase(8, 0)
  {
    // Two groups of three parameters and two ungrouped ones, every value distinct.
    const char* groups[] = {"AMP", "AMP", "AMP", "FM", "FM", "FM", "", ""};
    for (int i = 0; i < NParams(); ++i)
    {
      GetParam(i)->SetupDouble(('P' + std::to_string(i)).c_str(), 0.0, 0.0, 100.0, 1.0, "",
                               IParam::kFlagStepped, groups[i]);
      // Gives 1, 11, 21 up to 71. None equals the default of 0, so a reset is visible as well.
      GetParam(i)->Set(10.0 * i + 1);
    }
  }

  void BeginParamGestureFromEditor(int) override {}
  void EndParamGestureFromEditor(int) override {}

  std::vector<double> Values() const
  {
    std::vector<double> values;
    for (int i = 0; i < NParams(); ++i)
      values.push_back(GetParam(i)->Value());
    return values;
  }
  std::vector<std::string> Names() const
  {
    std::vector<std::string> names;
    for (int i = 0; i < NParams(); ++i)
      names.emplace_back(GetParam(i)->NameString());
    return names;
  }
};

using Values = std::vector<double>;

TEST(IPluginBaseParams, RangesOutsideTheListAreRefusedWhole)
{
  struct Range
  {
    int first, last;
  };
  ParamPlugin plugin;
  const Values before = plugin.Values();
  const std::vector<std::string> names = plugin.Names();
  // Valid indices are 0 to 7 and both ends are included. The rows start too early, end too late,
  // run backwards and lie wholly past the end.
  for (const Range& r : {Range{-1, 3}, Range{2, 8}, Range{5, 4}, Range{8, 8}})
  {
    SCOPED_TRACE(std::to_string(r.first) + ".." + std::to_string(r.last));
    EXPECT_FALSE(plugin.DefaultParamValues(r.first, r.last));
    EXPECT_FALSE(plugin.RandomiseParamValues(r.first, r.last));
    // The visitor fails the test if called, so a partly valid range such as 2 to 8 may not visit
    // its valid part first.
    EXPECT_FALSE(
        plugin.ForEachParamInRange(r.first, r.last, [](int, IParam&) { FAIL() << "visited"; }));
    EXPECT_FALSE(plugin.SetupParamRange(r.first, r.last, 1, "Osc %d", 0.0, 0.0, 1.0, 0.1, "", 0, "",
                                        IParam::ShapeLinear(), IParam::kUnitCustom, nullptr));
    EXPECT_FALSE(plugin.CloneParamRange(r.first, r.last, 0, "", "", ""));
  }
  EXPECT_FALSE(plugin.CloneParamRange(0, 2, 6, "", "", "")) << "destination runs past the end";
  EXPECT_FALSE(plugin.CloneParamRange(0, 2, -1, "", "", ""));
  // Arguments are source, destination, count: 6 + 3 = 9 passes the eight parameters. A count of 0
  // is refused too, not treated as an empty success.
  EXPECT_FALSE(plugin.CopyParamRange(0, 6, 3));
  EXPECT_FALSE(plugin.CopyParamRange(-2, 0, 2));
  EXPECT_FALSE(plugin.CopyParamRange(0, 1, 0));
  // Counts and starts whose sums overflow an int.
  EXPECT_FALSE(plugin.CopyParamRange(5, 0, INT32_MAX));
  EXPECT_FALSE(plugin.CopyParamRange(0, 5, INT32_MAX));
  EXPECT_FALSE(plugin.CloneParamRange(0, 1, INT32_MAX, "", "", ""));
  EXPECT_FALSE(plugin.SetupParamRange(0, 7, INT32_MAX, "Osc %d", 0.0, 0.0, 1.0, 0.1, "", 0, "",
                                      IParam::ShapeLinear(), IParam::kUnitCustom, nullptr))
      << "the numbers after INT32_MAX do not exist";
  // Arguments every parameter refuses: the range is refused too.
  EXPECT_FALSE(plugin.SetupParamRange(0, 7, 1, "Osc %d", 0.0, 0.0, 1.0, 0.0, "", 0, "",
                                      IParam::ShapeLinear(), IParam::kUnitCustom, nullptr))
      << "a step of 0";
  // Checked once at the end, so a change made by any of the refused calls above shows up here.
  EXPECT_EQ(plugin.Values(), before);
  EXPECT_EQ(plugin.Names(), names);
}

TEST(IPluginBaseParams, SetupParamRangeNumbersTheNames)
{
  ParamPlugin plugin;
  // Numbering starts at the third argument and not at the parameter index: parameters 2, 3 and 4
  // become 7, 8 and 9.
  ASSERT_TRUE(plugin.SetupParamRange(2, 4, 7, "Osc %d", 0.5, 0.0, 1.0, 0.1, "", 0, "OSC",
                                     IParam::ShapeLinear(), IParam::kUnitCustom, nullptr));
  EXPECT_EQ(plugin.Names(),
            (std::vector<std::string>{"P0", "P1", "Osc 7", "Osc 8", "Osc 9", "P5", "P6", "P7"}));
  EXPECT_STREQ(plugin.GetParam(3)->GroupString(), "OSC");
  EXPECT_DOUBLE_EQ(plugin.GetParam(3)->Value(), 0.5);
}

TEST(IPluginBaseParams, CloneCopiesSettingsNamesAndValues)
{
  ParamPlugin plugin;
  // Parameters 0 and 1 go to 5 and 6. The leading "P" of each name is replaced by "Q", so P1
  // arrives as Q1, and the value travels along.
  ASSERT_TRUE(plugin.CloneParamRange(0, 1, 5, "P", "Q", "COPY"));
  EXPECT_EQ(plugin.Names(),
            (std::vector<std::string>{"P0", "P1", "P2", "P3", "P4", "Q0", "Q1", "P7"}));
  EXPECT_STREQ(plugin.GetParam(6)->GroupString(), "COPY");
  EXPECT_EQ(plugin.Values(), (Values{1, 11, 21, 31, 41, 1, 11, 71}));
}

TEST(IPluginBaseParams, OverlappingRangesReadEverySourceBeforeOverwritingIt)
{
  ParamPlugin forward;
  // The destination lies one above the source. Copying upwards one at a time would spread the
  // first value and give 1, 1, 1, 1.
  ASSERT_TRUE(forward.CopyParamRange(0, 1, 3));
  EXPECT_EQ(forward.Values(), (Values{1, 1, 11, 21, 41, 51, 61, 71}));

  ParamPlugin backward;
  // Here the destination lies one below, so copying downwards would spread 41 over the range.
  // Together the two cases rule out any fixed direction without a buffer.
  ASSERT_TRUE(backward.CopyParamRange(2, 1, 3));
  EXPECT_EQ(backward.Values(), (Values{1, 21, 31, 41, 41, 51, 61, 71}));

  ParamPlugin cloned;
  // Names overlap in the same way as values, so both have to be read before they are replaced. P3
  // is the one overwritten for good.
  ASSERT_TRUE(cloned.CloneParamRange(0, 2, 1, "", "", ""));
  EXPECT_EQ(cloned.Names(),
            (std::vector<std::string>{"P0", "P0", "P1", "P2", "P4", "P5", "P6", "P7"}));
  EXPECT_EQ(cloned.Values(), (Values{1, 1, 11, 21, 41, 51, 61, 71}));
}

TEST(IPluginBaseParams, GroupsPairUpInIndexOrder)
{
  ParamPlugin plugin;
  // The first "AMP" parameter goes to the first "FM" one, and so on: 0 to 3, 1 to 4, 2 to 5.
  plugin.CopyParamGroup("AMP", "FM");
  EXPECT_EQ(plugin.Values(), (Values{1, 11, 21, 1, 11, 21, 61, 71}));

  plugin.DefaultParamValues("FM");
  EXPECT_EQ(plugin.Values(), (Values{1, 11, 21, 0, 0, 0, 61, 71}));

  std::vector<int> visited;
  plugin.ForEachParamInGroup("AMP", [&visited](int idx, IParam&) { visited.push_back(idx); });
  // A null group matches nothing, not even the parameters without a group, so the visited list
  // does not grow.
  plugin.ForEachParamInGroup(nullptr, [&visited](int idx, IParam&) { visited.push_back(idx); });
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));

  plugin.CopyParamGroup("AMP", "NONE");  // nothing to pair
  plugin.CopyParamGroup(nullptr, "AMP");
  EXPECT_EQ(plugin.Values(), (Values{1, 11, 21, 0, 0, 0, 61, 71}));
}

TEST(IPluginBaseParams, RandomValuesStayInRangeOnTheirSteps)
{
  ParamPlugin plugin;
  // A fixed seed makes runs repeatable; the checks below hold for any sequence.
  std::srand(7);
  plugin.RandomiseParamValues("FM");
  const Values values = plugin.Values();
  EXPECT_EQ(Values(values.begin(), values.begin() + 3), (Values{1, 11, 21}));
  EXPECT_EQ(Values(values.begin() + 6, values.end()), (Values{61, 71}));
  for (int i = 3; i < 6; ++i)
  {
    EXPECT_GE(values[i], 0.0);
    EXPECT_LE(values[i], 100.0);
    // The step is 1, so a value on its step equals its own integer part.
    EXPECT_EQ(values[i], static_cast<int>(values[i])) << "stepped";
  }
  plugin.RandomiseParamValues();
  plugin.DefaultParamValues();
  // Without arguments both calls cover all eight parameters, including the ungrouped ones.
  EXPECT_EQ(plugin.Values(), Values(8, 0.0));
}

}  // namespace
}  // namespace iplug
