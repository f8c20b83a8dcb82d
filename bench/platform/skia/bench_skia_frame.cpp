// One full editor frame at 928 x 683 drawn through the Cairo backend and presented: 40
// vector-knob-like shapes (shadowed disc, track and value arcs, pointer, label and value texts)
// and 200 rectangles with a text each, at backing scales 1 and 2.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "IControl.h"
#include "SkiaHeadless.h"

namespace
{
using namespace skiatest;

// One style serves both kinds of control; the rectangles take a copy at size 11 through WithSize.
const IText kLabel(14.f, IColor(255, 230, 230, 230), "Roboto-Regular", kAlignCenter, kVAlignMiddle,
                   0.f, kColorWhite, kColorBlack);

class KnobShape : public IControl
{
public:
  KnobShape(const IRECT& r, float value) : IControl(r), mValue(value) {}
  void DrawSelf(IGraphics& g) override
  {
    // The bottom 20 px are left for the label. An 80 x 95 control leaves 80 x 75, and taking 6 px
    // off each side makes 68 x 63, so the radius taken from the width is 34.
    const IRECT knob = mBounds.GetReducedFromBottom(20.f).GetPadded(-6.f);
    const float cx = knob.MW(), cy = knob.MH(), r = knob.W() / 2.f;
    g.DrawQuickShadow(knob, knob, 3.f, r, 6.f, nullptr);
    g.PaintCircle(IColor(255, 60, 60, 70), cx, cy, r, nullptr);
    g.StrokeArc(IColor(255, 30, 30, 35), cx, cy, r - 4.f, -135.f, 135.f, nullptr, 4.f);
    // A value from 0 to 1 sweeps 270 degrees clockwise from -135: 0.5 ends at 0, straight up, and
    // 1 ends at 135, where the track ends. The pointer below uses the same mapping.
    g.StrokeArc(IColor(255, 80, 200, 255), cx, cy, r - 4.f, -135.f, -135.f + 270.f * mValue,
                nullptr, 4.f);
    g.StrokeRadialSegment(kColorWhite, cx, cy, -135.f + 270.f * mValue, r * 0.3f, r * 0.8f, nullptr,
                          2.f);
    g.DrawTextInRect(kLabel, "Cutoff", mBounds.GetFromBottom(20.f), nullptr);
  }
  float mValue;
};

class LabelledRect : public IControl
{
public:
  LabelledRect(const IRECT& r, int n) : IControl(r), mText("Value " + std::to_string(n)) {}
  void DrawSelf(IGraphics& g) override
  {
    g.PaintRect(IColor(255, 40, 44, 52), mBounds, nullptr);
    g.DrawTextInRect(kLabel.WithSize(11.f), mText.c_str(), mBounds, nullptr);
  }
  std::string mText;
};

void BM_EditorFrame(benchmark::State& state)
{
  const float backing = static_cast<float>(state.range(0));
  SkiaTestDelegate delegate;
  SkiaHeadlessGraphics g(delegate, 928, 683);
  g.RegisterFontFile("Roboto-Regular", QUILLOTRON_FONTS_DIR "/Roboto-Regular.ttf");
  // Ten columns by four rows: the last knob ends at x 910 and y 415, above the rectangles' first
  // row at 430. The values run from 0 to 1 in tenths and start again after eleven knobs.
  for (int i = 0; i < 40; ++i)
    g.AddControl(
        new KnobShape(IRECT::MakeXYWH(20.f + (i % 10) * 90.f, 20.f + (i / 10) * 100.f, 80.f, 95.f),
                      (i % 11) / 10.f));
  // Twenty columns by ten rows, the last ending at x 916.5 and y 677, so all of them lie inside
  // 928 x 683.
  for (int i = 0; i < 200; ++i)
    g.AddControl(new LabelledRect(
        IRECT::MakeXYWH(10.f + (i % 20) * 45.5f, 430.f + (i / 20) * 25.f, 42.f, 22.f), i));
  SkiaPixelRing ring;
  g.ApplyScreenScale(backing);
  g.OnDrawingLayerReady(&ring);
  IRECTList dirty;
  for (auto _ : state)
  {
    g.MarkAllControlsDirty();
    // The list is reused from frame to frame, so it is emptied before IsDirty collects this
    // frame's rectangles.
    dirty.Clear();
    g.IsDirty(dirty);
    g.DrawDirtyRects(dirty);
  }
  state.counters["presents"] = ring.PresentCount();
}
BENCHMARK(BM_EditorFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
