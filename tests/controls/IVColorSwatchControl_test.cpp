// The vector colour swatch: cells in a row, a column or a 3 by 3 grid, labels beside their
// swatches (also from a list shorter than the cells), hover, and colours chosen through the
// platform's colour panel, which the test answers in the user's place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "IVColorSwatchControl.h"
#include "controls/ControlTestGraphics.h"

using namespace iplug;
using namespace iplug::igraphics;
using namespace iplug::igraphics::test;
using ::testing::Contains;

namespace
{

// The fake platform's colour panel: it records the request and keeps the answer function, which
// the test calls to confirm a colour (or never, to cancel).
class PanelGraphics : public ControlTestGraphics
{
public:
  using ControlTestGraphics::ControlTestGraphics;

  bool ChooseColor(const IColor& start, const char* prompt,
                   const std::function<void(const IColor&)>& chosen) override
  {
    Log("colour panel " + Color(start) + " '" + prompt + "'");
    mConfirm = chosen;
    return true;
  }

  std::function<void(const IColor&)> mConfirm;
};

IVStyle FlatStyle()
{
  IVStyle style = DistinctStyle();
  style.framed = false;
  style.shadowed = false;
  return style;
}

const std::vector<EVColorRole> kFourRoles = {kRoleFill, kRolePressed, kRoleExtra1, kRoleExtra2};

class SwatchTest : public ControlTestWith<PanelGraphics>
{
protected:
  SwatchTest()
  {
    mGraphics.AttachBackground(new TestControl("background", IRECT()), false);
    mGraphics.mHoverEnabled = true;
  }

  IVColorSwatchControl* Swatch(const IRECT& r, int layout, const std::vector<EVColorRole>& roles,
                               const std::vector<const char*>& labels,
                               IColorChosenFunction chosen = nullptr)
  {
    auto* swatch =
        new IVColorSwatchControl(r, nullptr, std::move(chosen), FlatStyle(), layout, roles, labels);
    mGraphics.AddControl(swatch);
    return swatch;
  }
};

TEST_F(SwatchTest, CellsFillARowAColumnOrTheGridRowByRow)
{
  struct Case
  {
    int layout;
    IRECT first, last;  // cells 0 and 3, shrunk by 2
  };
  const Case cases[] = {{1, IRECT(2, 2, 28, 88), IRECT(92, 2, 118, 88)},
                        {2, IRECT(2, 2, 118, 20.5), IRECT(2, 69.5, 118, 88)},
                        {0, IRECT(2, 2, 38, 28), IRECT(2, 32, 38, 58)},  // the grid's second row
                        {7, IRECT(2, 2, 38, 28), IRECT(2, 32, 38, 58)}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.layout);
    IVColorSwatchControl* swatch = Swatch(IRECT(0, 0, 120, 90), c.layout, kFourRoles, {});
    ASSERT_EQ(swatch->mCellRects.GetSize(), 4);
    EXPECT_EQ(swatch->mCellRects.Get()[0], c.first);
    EXPECT_EQ(swatch->mCellRects.Get()[3], c.last);
    mGraphics.RemoveControl(swatch);
  }
  // A tenth role has no place in the grid: it takes the whole widget.
  std::vector<EVColorRole> ten(10, kRoleFill);
  IVColorSwatchControl* crowded = Swatch(IRECT(0, 0, 120, 90), 0, ten, {});
  EXPECT_EQ(crowded->mCellRects.Get()[9], IRECT(2, 2, 118, 88));
}

TEST_F(SwatchTest, LabelledCellsShowAQuarterSwatchBesideTheirLabel)
{
  // Labels for only three of the four cells, one of them null.
  IVColorSwatchControl* swatch =
      Swatch(IRECT(0, 0, 200, 40), 1, kFourRoles, {nullptr, "", "Cutoff"});
  EXPECT_EQ(swatch->mCellLabels.GetSize(), 4);
  EXPECT_EQ(swatch->mVStyle.valueStyle.mAlign, kAlignFar);
  const auto log = Draw(swatch);
  // Cell 2 is (102, 2, 148, 38): swatch from 148 - 11.5, label in the left 70 %.
  EXPECT_THAT(log, Contains("rect extra1 136.5 2 148 38 b1"));
  EXPECT_THAT(log, Contains("stroke rect 255,70,70,70 136 1.5 148.5 38.5 t1 b1"));
  const auto texts = Filter(log, "text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "text 'Cutoff' 255,0,0,0 102 2 134.2 38 b1");  // right-aligned in it
  // Unlabelled cells are all swatch.
  EXPECT_THAT(log, Contains("rect fill 2 2 48 38 b1"));
  EXPECT_THAT(log, Contains("rect extra2 152 2 198 38 b1"));
}

TEST_F(SwatchTest, HoveredCellIsOutlinedInGrey)
{
  IVColorSwatchControl* swatch = Swatch(IRECT(0, 0, 200, 40), 1, kFourRoles, {});
  mGraphics.DispatchMouseOver(60, 20, IMouseMod());
  EXPECT_EQ(swatch->mCellOver, 1);
  EXPECT_EQ(Filter(Draw(swatch), "stroke rect 255,127,127,127"),
            std::vector<std::string>{"stroke rect 255,127,127,127 51.5 1.5 98.5 38.5 t1 b1"});
  mGraphics.DispatchMouseOver(50, 20, IMouseMod());  // between two cells
  EXPECT_EQ(swatch->mCellOver, -1);
  mGraphics.DispatchMouseOver(160, 20, IMouseMod());
  mGraphics.DispatchMouseOut();
  EXPECT_EQ(swatch->mCellOver, -1);
}

TEST_F(SwatchTest, ColourConfirmedInThePanelRecoloursTheRole)
{
  std::vector<std::pair<int, IColor>> chosen;
  IVColorSwatchControl* swatch =
      Swatch(IRECT(0, 0, 200, 40), 1, kFourRoles, {},
             [&](int cell, const IColor& c) { chosen.emplace_back(cell, c); });
  Click(60, 20);
  EXPECT_EQ(mGraphics.LogOf("colour panel"),
            std::vector<std::string>{"colour panel pressed 'Choose a color'"});
  ASSERT_TRUE(mGraphics.mConfirm);
  swatch->MarkClean();
  const IColor picked(255, 12, 34, 56);
  mGraphics.mConfirm(picked);
  EXPECT_EQ(swatch->mVStyle.palette.GetColor(kRolePressed), picked);
  EXPECT_TRUE(swatch->NeedsRedraw());
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].first, 1);
  EXPECT_EQ(chosen[0].second, picked);
  EXPECT_THAT(Draw(swatch), Contains("rect 255,12,34,56 52 2 98 38 b1"));

  // A panel the user cancels never answers; a press between the cells opens none.
  mGraphics.mLog.clear();
  mGraphics.mConfirm = nullptr;
  Click(50, 20);
  EXPECT_TRUE(mGraphics.LogOf("colour panel").empty());
  EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(SwatchTest, AnswerAfterTheSwatchIsGoneReachesNothing)
{
  int calls = 0;
  IVColorSwatchControl* swatch =
      Swatch(IRECT(0, 0, 200, 40), 1, kFourRoles, {}, [&](int, const IColor&) { ++calls; });
  Click(10, 20);
  ASSERT_TRUE(mGraphics.mConfirm);
  mGraphics.RemoveControl(swatch);
  mGraphics.mConfirm(IColor(255, 1, 2, 3));
  EXPECT_EQ(calls, 0);
}

TEST_F(SwatchTest, FunctionThatRemovesTheSwatchRunsToItsEnd)
{
  int calls = 0;
  IVColorSwatchControl* swatch = nullptr;
  swatch = Swatch(IRECT(0, 0, 200, 40), 1, kFourRoles, {},
                  [&, step = std::make_shared<int>(1)](int, const IColor&)
                  {
                    mGraphics.RemoveControl(swatch);
                    calls += *step;  // its own state is still there
                  });
  Click(10, 20);
  ASSERT_TRUE(mGraphics.mConfirm);
  mGraphics.mConfirm(IColor(255, 1, 2, 3));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(mGraphics.ControlIndex(swatch), -1);
}

TEST_F(SwatchTest, SwatchWithoutCellsOrAreaDrawsNoCell)
{
  IVColorSwatchControl* none = Swatch(IRECT(0, 0, 200, 40), 1, {}, {"unused"});
  EXPECT_EQ(none->mCellRects.GetSize(), 0);
  EXPECT_TRUE(Filter(Draw(none), "rect").empty());
  Click(100, 20);
  IVColorSwatchControl* flat = Swatch(IRECT(), 1, kFourRoles, {});
  ASSERT_EQ(flat->mCellRects.GetSize(), 4);
  Draw(flat);  // four inverted cells, nothing divided by zero
  Click(0, 0);
  EXPECT_TRUE(mGraphics.LogOf("colour panel").empty());
}

TEST_F(SwatchTest, RoleOutsideThePaletteIsNeitherDrawnNorEdited)
{
  IVColorSwatchControl* swatch =
      Swatch(IRECT(0, 0, 200, 40), 1, {kRoleFill, static_cast<EVColorRole>(42)}, {});
  const auto log = Draw(swatch);
  EXPECT_EQ(Filter(log, "rect fill").size(), 1u);
  EXPECT_EQ(Filter(log, "stroke rect").size(), 1u);
  Click(150, 20);
  EXPECT_TRUE(mGraphics.LogOf("colour panel").empty());
}

}  // namespace
