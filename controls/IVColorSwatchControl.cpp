/*
 * Shows palette colours as clickable cells and lets the user replace them. OnBoundsChanged
 * computes the cell rects, which drawing, hovering and clicks share; roles, labels and rects are
 * matched by cell index. A click opens the colour panel, and its answer may arrive after the
 * control is gone, so the callback reaches the control only through a weak pointer to mAlive.
 */
#include "IVColorSwatchControl.h"

#include <algorithm>

#include "IGraphics.h"

namespace iplug::igraphics
{

namespace
{
// Roles are stored as plain integers, so they are checked here before being cast to EVColorRole
// and used to look up a colour.
bool IsRole(int32_t role) { return role >= 0 && role < kNumVColors; }
}  // namespace

IVColorSwatchControl::IVColorSwatchControl(const IRECT& bounds, const char* label,
                                           IColorChosenFunction colorChosen, const IVStyle& style,
                                           int layout, const std::vector<EVColorRole>& roles,
                                           const std::vector<const char*>& cellLabels)
    : IControl(bounds, -1, nullptr), IVectorBase(style, false, false),
      mColorChosen(std::move(colorChosen)), mSwatchLayout(layout),
      mColorRoles(roles.begin(), roles.end()), mAlive(std::make_shared<IVColorSwatchControl*>(this))
{
  mOwnerControl = this;
  mLabelText.Set(label ? label : "");
  // Cell labels sit to the left of their swatch, right-aligned against it.
  mVStyle.valueStyle.mAlign = kAlignFar;
  mTextStyle.mAlign = kAlignFar;
  for (size_t i = 0; i < roles.size(); ++i)
  {
    // A missing or null label still adds an empty entry, so that label i keeps belonging to role
    // i.
    const char* text = i < cellLabels.size() ? cellLabels[i] : nullptr;
    mCellLabels.Add(new WDL_StringBuf(text ? text : ""));
  }
}

IVColorSwatchControl::~IVColorSwatchControl() { mCellLabels.DeleteAllItems(true); }

int IVColorSwatchControl::CellAt(float x, float y) const { return RectIndexAt(mCellRects, x, y); }

void IVColorSwatchControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  const int cell = CellAt(x, y);
  IGraphics* g = GetUI();
  if (cell < 0 || cell >= NCells() || !IsRole(mColorRoles[cell]) || !g)
    return;
  const auto role = static_cast<EVColorRole>(mColorRoles[cell]);
  // The panel's callback must not own the control. This weak pointer expires when the destructor
  // releases mAlive, and lock then returns null.
  std::weak_ptr<IVColorSwatchControl*> alive = mAlive;
  g->ChooseColor(Color(role), "Choose a color",
                 [alive, cell, role](const IColor& color)
                 {
                   const auto self = alive.lock();
                   if (!self)
                     return;  // the swatch was deleted while the panel was open
                   IVColorSwatchControl* swatch = *self;
                   // The colour is stored by role, not by cell, so other cells with the same role
                   // change as well.
                   swatch->mVStyle.palette.SetColor(role, color);
                   swatch->MarkDirty(false, -1);
                   // A copy: the function may remove the swatch, and itself with it.
                   if (const IColorChosenFunction chosen = swatch->mColorChosen)
                     chosen(cell, color);
                 });
}

void IVColorSwatchControl::OnMouseHover(float x, float y, const IMouseMod&)
{
  mCellOver = CellAt(x, y);
  MarkDirty(true, -1);
}

void IVColorSwatchControl::OnMouseExited()
{
  mCellOver = -1;
  MarkDirty(true, -1);
}

void IVColorSwatchControl::OnBoundsChanged()
{
  LayoutOwner(true);
  const int n = NCells();
  mCellRects.Resize(n);
  if (mCellRects.GetSize() == n && n > 0)
  {
    // Cells fill row by row. In the 3 by 3 grid on a 90 by 60 widget, cell 5 is in column 2 of row
    // 1 and starts at 60, 20.
    const int columns = mSwatchLayout == kRow ? n : (mSwatchLayout == kColumn ? 1 : 3);
    const int rows = mSwatchLayout == kRow ? 1 : (mSwatchLayout == kColumn ? n : 3);
    const IRECT& w = mWidgetRect;
    const float cw = w.W() / static_cast<float>(columns);
    const float ch = w.H() / static_cast<float>(rows);
    for (int i = 0; i < n; ++i)
    {
      IRECT cell = w;
      if (i < columns * rows)
      {
        const float l = w.L + static_cast<float>(i % columns) * cw;
        const float t = w.T + static_cast<float>(i / columns) * ch;
        cell = IRECT(l, t, l + cw, t + ch);
      }
      // Shrinks each side by 2, leaving 4 between neighbours. CellAt uses these rects, so a click
      // in a gap hits no cell.
      mCellRects.Get()[i] = cell.GetPadded(-2.f);
    }
  }
  MarkDirty(false, -1);
}

void IVColorSwatchControl::DrawSelf(IGraphics& g)
{
  DrawBody(g);
  DrawLabelText(g);
}

void IVColorSwatchControl::DrawBody(IGraphics& g)
{
  const int n = std::min(NCells(), mCellRects.GetSize());
  for (int i = 0; i < n; ++i)
  {
    if (!IsRole(mColorRoles[i]))
      continue;  // no palette entry to show
    const IRECT& c = mCellRects.Get()[i];
    const WDL_StringBuf* label = mCellLabels.Get(i);
    const bool labelled = label && label->GetLength() > 0;
    // A labelled cell 100 wide gives the right 25 to the swatch and the left 70 to the text, with
    // 5 between them.
    const float f = labelled ? 0.25f : 1.f;
    const IRECT swatch(c.R - f * c.W(), c.T, c.R, c.B);
    g.PaintRect(Color(static_cast<EVColorRole>(mColorRoles[i])), swatch, &mBlendSpec);
    g.StrokeRect(i == mCellOver ? kColorGrey : kColorCharcoal, swatch.GetPadded(0.5f), &mBlendSpec,
                 1.f);
    if (labelled)
      g.DrawTextInRect(mVStyle.valueStyle, label->Get(), IRECT(c.L, c.T, c.L + 0.7f * c.W(), c.B),
                       &mBlendSpec);
  }
}

}  // namespace iplug::igraphics
