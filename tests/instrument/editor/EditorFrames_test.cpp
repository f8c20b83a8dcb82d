// The whole editor drawn through the real backend: fonts from the resources, and frames after
// edits and pointer moves that each equal a full redraw of the same state pixel for pixel, at
// whole and fractional backing scales. With QUILLOTRON_EDITOR_PNG set, the full frame is also
// written there as a PNG.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "EditorTest.h"
#include "platform/skia/PngWriter.h"
#include "platform/skia/SkiaTestGraphics.h"

using namespace editortest;

namespace
{
class EditorFrames : public ::testing::TestWithParam<float>
{
protected:
  EditorFrames()
  {
    // The test backend opens font files by plain path.
    char cwd[4096];
    mOldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    EXPECT_EQ(chdir((skiatest::SourceDir() / "resources/fonts").c_str()), 0);
    g.Ready(GetParam());
    plug.LayoutEditor(&g);
    // What the delegate sends every control when the editor opens.
    for (int i = 0; i < plug.NParams(); ++i)
      g.ForControlsOfParam(
          i, [&](IControl* c)
          { c->ApplyDelegateValue(plug.GetParam(i)->GetNormalized(), c->ValueIndexForParam(i)); });
    plug.mEditorGraphics = &g;  // as the delegate holds the open editor (given back below)
  }
  ~EditorFrames() override
  {
    plug.mEditorGraphics = nullptr;
    EXPECT_EQ(chdir(mOldDir.c_str()), 0);
  }

  void Frame()
  {
    IRECTList rects;
    if (g.IsDirty(rects))
    {
      g.MarkAllControlsClean();
      g.DrawDirtyRects(rects);
    }
  }
  std::vector<uint8_t> Pixels()
  {
    const int w = static_cast<int>(928 * GetParam()), h = static_cast<int>(683 * GetParam());
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
      {
        const IColor c = g.At(x, y);
        rgba.insert(rgba.end(), {static_cast<uint8_t>(c.R), static_cast<uint8_t>(c.G),
                                 static_cast<uint8_t>(c.B), static_cast<uint8_t>(c.A)});
      }
    return rgba;
  }
  // How many device pixels differ between two frames.
  static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
  {
    int n = 0;
    for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
      n += !std::equal(a.begin() + i, a.begin() + i + 4, b.begin() + i);
    return n;
  }

  std::string mOldDir;
  ScriptedClock clock;
  EditorPlug plug;
  skiatest::SkiaTestGraphics g{plug, 928, 683};
};
}  // namespace

TEST_P(EditorFrames, IncrementalRedrawEqualsAFullRedraw)
{
  Frame();
  EXPECT_TRUE(g.CanvasStatusOk());
  if (const char* path = std::getenv("QUILLOTRON_EDITOR_PNG"))
  {
    const auto png = skiatest::EncodePng(static_cast<int>(928 * GetParam()),
                                         static_cast<int>(683 * GetParam()), Pixels());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  IMouseMod left;
  left.L = true;
  const auto hover = [&](float x, float y) { g.DispatchMouseOver(x, y, IMouseMod()); };
  // A press, a drag to (x, y2) and a release there.
  const auto drag = [&](float x, float y1, float y2)
  {
    hover(x, y1);
    g.DispatchMouseDown({IMouseInfo{x, y1, 0.f, 0.f, left}});
    g.DispatchMouseDrag({IMouseInfo{x, y2, 0.f, y2 - y1, left}});
    g.DispatchMouseUp({IMouseInfo{x, y2, 0.f, 0.f, left}});
  };
  // Each case runs on the editor the previous ones left, then draws only what changed.
  const struct
  {
    const char* name;
    std::function<void()> steps;
  } cases[] = {
      {"the SYMMETRY Attack ring dragged, a meter packet",
       [&]
       {
         drag(91.f, 350.f, 330.f);
         const int tag = kFirstMeterControlTag + kGroupSymmetry;
         IMeterPacket p{tag, 5, 0, {0.7f, 0.4f, 0.9f, 0.f, 0.f}};
         g.ControlWithTag(tag)->OnDelegateMessage(0, sizeof p, &p);
       }},
      // No packets flow: the meter's handles follow the pointer by themselves.
      {"the pointer rests over a meter's sustain marker", [&] { hover(46.f, 500.f); }},
      {"a meter's sustain marker dragged, then the pointer leaves",
       [&]
       {
         drag(46.f, 500.f, 404.f);
         Frame();
         hover(618.f, 50.f);
       }},
      {"the Amp meter's sustain marker dragged, then the pointer leaves",
       [&]
       {
         drag(800.f, 400.f, 373.f);
         Frame();
         hover(927.f, 75.f);
       }},
      {"\"BasicKeys\" loaded", [&] { ASSERT_TRUE(plug.SelectPreset(1)); }},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    c.steps();
    Frame();
    const std::vector<uint8_t> incremental = Pixels();
    g.MarkAllControlsDirty();
    Frame();
    EXPECT_EQ(Differing(incremental, Pixels()), 0);
  }
  EXPECT_TRUE(g.CanvasStatusOk());
}

INSTANTIATE_TEST_SUITE_P(Backing, EditorFrames, ::testing::Values(1.f, 1.25f, 1.5f, 2.f));

// Without any of its font files the editor still draws every frame, its texts in no font.
TEST(EditorFramesWithoutFonts, DrawWithoutCrashing)
{
  ScriptedClock clock;
  EditorPlug plug;
  skiatest::SkiaTestGraphics g{plug, 928, 683};
  g.Ready();
  plug.LayoutEditor(&g);  // the font files are not found from here
  IRECTList rects;
  ASSERT_TRUE(g.IsDirty(rects));
  g.MarkAllControlsClean();
  g.DrawDirtyRects(rects);
  EXPECT_TRUE(g.CanvasStatusOk());
  plug.ShowParamInfo(kParamVibratoAmount);
  IRECT r;
  g.MeasureTextBounds(plug.mLabelStyle, "Attack", r);
}
