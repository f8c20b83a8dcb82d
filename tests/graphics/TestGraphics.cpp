/*
 * Holds the longer bodies of the recording test doubles. The delegate, graphics object and
 * controls append short texts to logs, which tests read back through Filter or OpenGestures.
 * Fields set by a test decide the answers, and its callbacks run in the middle of a menu or after
 * a control's event.
 */
#include "TestGraphics.h"

#include <map>

namespace iplug::igraphics::test
{

// Needs nParams of at least 4, because the first four parameters are set up whatever the count.
TestDelegate::TestDelegate(int nParams) : IGEditorDelegate(nParams)
{
  GetParam(0)->SetupDouble("Stepped", 0.0, 0.0, 10.0, 1.0, "", IParam::kFlagStepped);
  GetParam(1)->SetupEnum("Mode", 1, 3, "", 0, "", {"Saw", "Square", "Sine"});
  GetParam(2)->SetupDouble("Level", 0.5, 0.0, 1.0, 0.01, "dB");
  GetParam(3)->SetupBool("Switch", false, "", 0, "", "off", "on");
  for (int i = 4; i < nParams; ++i)
    GetParam(i)->SetupDouble("Plain", 0.0, 0.0, 1.0, 0.001);
}

// Sums the absolute differences, so a missing end on one parameter cannot cancel a surplus end on
// another: "begin 2" with "end 5" gives 2, not 0.
int TestDelegate::OpenGestures() const
{
  std::map<int, int> open;
  for (const std::string& entry : mLog)
  {
    if (entry.rfind("begin ", 0) == 0)
      ++open[std::stoi(entry.substr(6))];
    else if (entry.rfind("end ", 0) == 0)
      --open[std::stoi(entry.substr(4))];
  }
  int unbalanced = 0;
  for (const auto& [paramIdx, count] : open)
    unbalanced += count < 0 ? -count : count;
  return unbalanced;
}

std::vector<std::string> Filter(const std::vector<std::string>& log, const std::string& prefix)
{
  std::vector<std::string> found;
  for (const std::string& entry : log)
  {
    if (entry.rfind(prefix, 0) == 0)
      found.push_back(entry);
  }
  return found;
}

void TestGraphics::ReadLayerPixels(const IOffscreenLayer& layer, WDL_TypedBuf<uint8_t>& data)
{
  Log("read pixels");
  // Rows padded to a multiple of 8 pixels, as the backend lays them out.
  const int w = layer.mBitmap->GetWidth();
  const int h = layer.mBitmap->GetHeight();
  // The integer division rounds up: a width of 13 gives 20 / 8 = 2 blocks, so 16 pixels or 64
  // bytes a row.
  const int stride = ((w + 7) / 8) * 8 * 4;
  data.Resize(stride * h);
  for (int i = 0; i < data.GetSize(); ++i)
    data.Get()[i] = i < static_cast<int>(mLayerPixels.size()) ? mLayerPixels[i] : 0;
}

IPopupMenu* TestGraphics::OpenNativeMenu(IPopupMenu& menu, const IRECT& bounds, bool& isAsync)
{
  Log("menu '" + std::string(menu.GetTitle()) + "' " + std::to_string(menu.NEntries()) + " at " +
      Rect(bounds));
  mLastMenu = &menu;
  isAsync = mMenuAsync;
  // Runs before mMenuChoice is read, so the callback can still set the answer, but isAsync is
  // already fixed.
  if (mDuringMenu)
    mDuringMenu();
  if (isAsync || mMenuChoice < 0 || mMenuChoice >= menu.NEntries())
    return nullptr;
  // As a native menu answers: the chosen index set on the menu and its choice function called.
  return menu.Choose(mMenuChoice);
}

// ---- TestControl --------------------------------------------------------------------------------

TestControl::~TestControl()
{
  // Written directly and not through Event, which would run mAfter on a control being destroyed.
  if (mEvents)
    mEvents->push_back(mName + " deleted");
}

void TestControl::Event(const std::string& what)
{
  if (mEvents)
    mEvents->push_back(mName + " " + what);
  if (mAfter)
  {
    // The copy keeps the running function alive if the control and its mAfter go; no member may be
    // used after the call.
    auto after = mAfter;  // it may delete this control
    after(this, what);
  }
}

// The cast is unchecked, so these controls must be drawn by a TestGraphics.
void TestControl::DrawSelf(IGraphics& g) { static_cast<TestGraphics&>(g).Log("draw " + mName); }

void TestControl::OnMouseDown(float x, float y, const IMouseMod& mod)
{
  Event(mod.R ? "rdown" : "down", x, y);
}

void TestControl::FillContextMenu(IPopupMenu& menu)
{
  for (const char* item : mContextItems)
    menu.AddItem(item);
}

void TestControl::OnMenuChoice(IPopupMenu* menu, int valIdx)
{
  Event(std::string("menu ") + (menu ? std::to_string(menu->GetChosenIndex()) : "null") + " " +
        std::to_string(valIdx));
  IControl::OnMenuChoice(menu, valIdx);
}

}  // namespace iplug::igraphics::test
