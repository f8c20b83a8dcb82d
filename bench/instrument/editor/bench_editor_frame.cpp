// The instrument's editor at 928 x 683 through the Cairo backend: a full redraw at backing 1 and
// 2 (the knob faces from their pixel caches after the first frame), and the frame after one drag
// step of one knob (whose face is evaluated anew).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "IRingCenterControl.h"
#include "Quillotron.h"
#include "SkiaHeadless.h"

namespace
{
using namespace skiatest;

struct Editor
{
  explicit Editor(float backing)
  {
    // The headless platform opens font files by plain path.
    char cwd[4096];
    const bool saved = getcwd(cwd, sizeof cwd) != nullptr;
    if (chdir(QUILLOTRON_FONTS_DIR) == 0)
    {
      plug.LayoutEditor(&g);
      if (saved && chdir(cwd) != 0)
        return;
    }
    else
      plug.LayoutEditor(&g);
    g.ApplyScreenScale(backing);
    g.OnDrawingLayerReady(&ring);
  }
  void Frame()
  {
    dirty.Clear();
    if (g.IsDirty(dirty))
    {
      g.MarkAllControlsClean();
      g.DrawDirtyRects(dirty);
    }
  }

  Quillotron plug{iplug::InstanceInfo{}};
  SkiaHeadlessGraphics g{plug, 928, 683};
  SkiaPixelRing ring;
  IRECTList dirty;
};

void BM_FullRedraw(benchmark::State& state)
{
  Editor e(static_cast<float>(state.range(0)));
  e.Frame();
  for (auto _ : state)
  {
    e.g.MarkAllControlsDirty();
    e.Frame();
  }
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_OneKnobDragStep(benchmark::State& state)
{
  Editor e(static_cast<float>(state.range(0)));
  e.Frame();
  iplug::igraphics::IMouseMod left;
  left.L = true;
  e.g.DispatchMouseOver(116.5f, 350.f, {});  // the SYMMETRY "Attack" centre
  e.g.DispatchMouseDown({{116.5f, 350.f, 0.f, 0.f, left}});
  float step = -1.f;
  for (auto _ : state)
  {
    e.g.DispatchMouseDrag({{116.5f, 350.f, 0.f, step, left}});
    step = -step;  // up and down, so the value stays inside its range
    e.Frame();
  }
  e.g.DispatchMouseUp({{116.5f, 350.f, 0.f, 0.f, left}});
}
BENCHMARK(BM_OneKnobDragStep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
