#pragma once
// The vector colour swatch: a row, a column or a 3 by 3 grid of cells, each showing one palette
// role of the control's own style with an optional label; a click opens the platform's colour
// panel and a confirmed colour recolours that role. No parameter. Everything runs on the main
// thread.

#include <functional>
#include <memory>
#include <vector>

#include "IControl.h"
#include "IVectorBase.h"
#include "WDLHeapBuf.h"
#include "WDLPointerList.h"
#include "WDLStringBuf.h"

namespace iplug::igraphics
{

using IColorChosenFunction = std::function<void(int cell, const IColor& color)>;

// [main-thread] Cells showing palette roles, recoloured through the colour panel.
class IVColorSwatchControl : public IControl, public IVectorBase
{
public:
  enum ELayout : int32_t
  {
    kRow = 1,
    kColumn = 2,
    kGrid = 0,  // any other value too
  };

  // One cell per role; cellLabels[i] labels cell i (a missing or null entry: no label).
  IVColorSwatchControl(const IRECT& bounds, const char* label, IColorChosenFunction colorChosen,
                       const IVStyle& style, int layout, const std::vector<EVColorRole>& roles,
                       const std::vector<const char*>& cellLabels);
  ~IVColorSwatchControl() override;

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseHover(float x, float y, const IMouseMod& mod) override;
  void OnMouseExited() override;
  void OnBoundsChanged() override;
  void DrawSelf(IGraphics& g) override;
  void DrawBody(IGraphics& g) override;

  int NCells() const { return static_cast<int>(mColorRoles.size()); }
  // [main-thread] The first cell holding the point (half-open), -1 for none.
  int CellAt(float x, float y) const;

  IColorChosenFunction mColorChosen;
  int32_t mCellOver = -1;
  int32_t mSwatchLayout;
  WDL_TypedBuf<IRECT> mCellRects;
  WDL_PointerList<WDL_StringBuf> mCellLabels;  // owned
  std::vector<int32_t> mColorRoles;            // EVColorRole per cell

private:
  // Shared with the colour panel's answer, which must not reach a control that is gone.
  std::shared_ptr<IVColorSwatchControl*> mAlive;
};

}  // namespace iplug::igraphics
