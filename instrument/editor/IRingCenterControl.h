#pragma once
// The instrument's knob: one control edits up to two parameters, the centre value with the disc
// in the middle and the ring value with the ring around it. Its face is drawn by the ring
// program (RingShader.h) evaluated at every device pixel; the pixels of the last few knob states
// are kept, so a redraw of an unchanged knob evaluates nothing. Hovering reports the parameter
// under the mouse to the plug-in's information area. Everything runs on the main thread.

#include <array>
#include <memory>
#include <vector>

#include "IControl.h"
#include "IVectorBase.h"
#include "RingShader.h"

class Quillotron;

namespace iplug::igraphics
{

// [main-thread]
class IRingCenterControl : public IControl, public IVectorBase
{
public:
  // secondParamIdx -1: the knob edits one parameter, with its centre, and has no ring.
  IRingCenterControl(const IRECT& bounds, const char* label, int firstParamIdx, int secondParamIdx,
                     Quillotron* plug, const IText& labelStyle, const IColor& centerColor,
                     const IColor& centerHoverColor);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseReleased(float x, float y, const IMouseMod& mod) override;
  void OnMouseDragged(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDoubleClicked(float x, float y, const IMouseMod& mod) override;
  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;
  void OnBoundsChanged() override;
  void DrawSelf(IGraphics& g) override;
  virtual IRECT GetShaderRect() const { return mBounds.GetPadded(-10.f, 0.f, -10.f, 0.f); }

  // How many pixels the program has evaluated (the cache's misses); for tests and benchmarks.
  long ShadedPixelCount() const { return mShadedPixels; }

  std::shared_ptr<const PixelShaderEffect> mEffect;
  RingUniforms mUniforms;
  int mHoverZone = 0;  // 0 none (or the label band), 1 centre, 2 ring
  double mDragValue = 0.0;
  bool mSingleValue;
  IColor mCenterColor;
  IColor mCenterHoverColor;
  Quillotron* mPlug;  // borrowed, outlives the editor

private:
  // The device pixels of one knob state: the uniforms, the device scale and the fraction of a
  // pixel by which the shader rectangle's corner is offset. Pixels are filled as they are asked.
  struct Tile
  {
    RingUniforms uniforms;
    float scale = 0.f, fracX = 0.f, fracY = 0.f;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> done;
    std::unique_ptr<RingProgram> program;
  };
  static constexpr int kTiles = 3;  // rest, centre hovered and ring hovered

  Tile& TileFor(const IRECT& shaderRect, float scale);
  uint32_t PixelAt(Tile& tile, float x, float y);
  // Value index of the hover zone: 0 centre, 1 ring, -1 none.
  int ZoneValueIndex() const { return mHoverZone == 1 ? 0 : mHoverZone == 2 ? 1 : -1; }

  std::array<Tile, kTiles> mTiles;
  int mNextTile = 0;
  long mShadedPixels = 0;
};

}  // namespace iplug::igraphics
