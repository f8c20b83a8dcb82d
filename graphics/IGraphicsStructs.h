#pragma once
// The plain records every graphics-side file shares: rectangles, colours, text styles, blends,
// fill patterns and stroke styles, transforms, input records, palettes and vector styles.
//
// Units are editor units (1x); y grows downwards. An IRECT whose four values are all zero is
// empty, and every relation below treats such a rectangle as "nothing". The default values of
// IText, IVColorSet and IVStyle are the shared constants of IGraphicsConstants.h, which this
// header includes at its end, so including either header gives both.
//
// Everything here is plain data with small inline helpers; none of it is tied to a thread, so the
// operations below carry no thread tag.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace iplug
{

// One key event: the virtual key code (Windows numbering), the key's text as UTF-8 and the
// modifiers (S shift, C command, A option).
struct IKeyPress
{
  int VK = 0;
  char utf8[5] = {};  // NUL-terminated; empty when the key has no single-character text
  bool S = false;
  bool C = false;
  bool A = false;

  constexpr IKeyPress() = default;
  IKeyPress(const char* text, int vk, bool s = false, bool c = false, bool a = false);
};

namespace igraphics
{

// ---- Small shared enumerations ------------------------------------------------------------

// Cursor kinds handed to IGraphics::ChangeCursorShape; any other value shows the arrow.
enum ECursor : int
{
  kCursorArrow = 0,
  kCursorIBeam = 1,
  kCursorWait = 2,
  kCursorCross = 3,
  kCursorUpArrow = 4,
  kCursorSizeNWSE = 5,
  kCursorSizeNESW = 6,
  kCursorSizeWE = 7,
  kCursorSizeNS = 8,
  kCursorSizeAll = 9,
  kCursorNo = 10,
  kCursorHand = 11,
  kCursorAppStarting = 12,
  kCursorHelp = 13,
};

// Horizontal text alignment: left, centre, right.
enum EAlign : int
{
  kAlignNear = 0,
  kAlignCenter = 1,
  kAlignFar = 2,
};

// Vertical text alignment: top, middle, bottom.
enum EVAlign : int
{
  kVAlignTop = 0,
  kVAlignMiddle = 1,
  kVAlignBottom = 2,
};

// Axis of a drag, a slider or a row of positions.
enum EDirection : int
{
  kAlongY = 0,
  kAlongX = 1,
};

// ---- Rectangles ---------------------------------------------------------------------------

struct IRECT
{
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  constexpr IRECT() = default;
  constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}
  static constexpr IRECT MakeXYWH(float x, float y, float w, float h)
  {
    return IRECT(x, y, x + w, y + h);
  }

  constexpr bool operator==(const IRECT&) const = default;

  constexpr bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  constexpr float W() const { return R - L; }
  constexpr float H() const { return B - T; }
  constexpr float MW() const { return 0.5f * (L + R); }  // horizontal centre
  constexpr float MH() const { return 0.5f * (T + B); }  // vertical centre
  constexpr float Area() const { return W() * H(); }

  // Half-open: the left and top edges belong to the rectangle, the right and bottom ones do not.
  constexpr bool Contains(float x, float y) const
  {
    return !Empty() && x >= L && x < R && y >= T && y < B;
  }
  // Moves the point onto the rectangle, edges included.
  constexpr void Constrain(float& x, float& y) const
  {
    x = x < L ? L : (x > R ? R : x);
    y = y < T ? T : (y > B ? B : y);
  }
  // Edges inclusive; false when either rectangle is empty.
  constexpr bool Contains(const IRECT& r) const
  {
    return !Empty() && !r.Empty() && L <= r.L && r.R <= R && T <= r.T && r.B <= B;
  }
  // Inclusive on the far side of this rectangle only, so rectangles that merely touch count as
  // intersecting (with a zero-area intersection).
  constexpr bool Intersects(const IRECT& r) const
  {
    return !Empty() && !r.Empty() && R >= r.L && L < r.R && B >= r.T && T < r.B;
  }
  // The common part, or an empty rectangle when the two do not intersect.
  constexpr IRECT Intersect(const IRECT& r) const
  {
    if (!Intersects(r))
      return IRECT();
    return IRECT(L > r.L ? L : r.L, T > r.T ? T : r.T, R < r.R ? R : r.R, B < r.B ? B : r.B);
  }
  // The smallest rectangle holding both; an empty operand is ignored.
  constexpr IRECT Union(const IRECT& r) const
  {
    if (Empty())
      return r;
    if (r.Empty())
      return *this;
    return IRECT(L < r.L ? L : r.L, T < r.T ? T : r.T, R > r.R ? R : r.R, B > r.B ? B : r.B);
  }

  // Outward to whole device pixels at the given pixel scale (left and top down, right and bottom
  // up), expressed in editor units again.
  IRECT GetPixelAligned(float scale) const
  {
    return IRECT(std::floor(L * scale) / scale, std::floor(T * scale) / scale,
                 std::ceil(R * scale) / scale, std::ceil(B * scale) / scale);
  }
  void PixelAlign(float scale) { *this = GetPixelAligned(scale); }

  // Grown by the amount on every side (shrunk for a negative amount).
  constexpr IRECT GetPadded(float pad) const { return IRECT(L - pad, T - pad, R + pad, B + pad); }
  // Grown by each amount on its own side.
  constexpr IRECT GetPadded(float padL, float padT, float padR, float padB) const
  {
    return IRECT(L - padL, T - padT, R + padR, B + padB);
  }
  void Pad(float pad) { *this = GetPadded(pad); }

  constexpr IRECT GetTranslated(float dx, float dy) const
  {
    return IRECT(L + dx, T + dy, R + dx, B + dy);
  }
  void Translate(float dx, float dy) { *this = GetTranslated(dx, dy); }
  constexpr IRECT GetHShifted(float dx) const { return GetTranslated(dx, 0.f); }
  constexpr IRECT GetVShifted(float dy) const { return GetTranslated(0.f, dy); }

  // All four values multiplied (a change of units, e.g. to device pixels).
  constexpr IRECT GetScaled(float scale) const
  {
    return IRECT(L * scale, T * scale, R * scale, B * scale);
  }
  void Scale(float scale) { *this = GetScaled(scale); }
  // Width and height multiplied, keeping the centre.
  constexpr IRECT GetScaledAboutCentre(float scale) const
  {
    return GetCentredInside(W() * scale, H() * scale);
  }

  // A w by h rectangle on this one's centre.
  constexpr IRECT GetCentredInside(float w, float h) const
  {
    return IRECT(MW() - 0.5f * w, MH() - 0.5f * h, MW() + 0.5f * w, MH() + 0.5f * h);
  }
  // A rectangle of r's size on this one's centre.
  constexpr IRECT GetCentredInside(const IRECT& r) const { return GetCentredInside(r.W(), r.H()); }
  // Full height, 2 x halfWidth wide, on the horizontal centre.
  constexpr IRECT GetMidHPadded(float halfWidth) const
  {
    return IRECT(MW() - halfWidth, T, MW() + halfWidth, B);
  }
  // Full width, 2 x halfHeight high, on the vertical centre.
  constexpr IRECT GetMidVPadded(float halfHeight) const
  {
    return IRECT(L, MH() - halfHeight, R, MH() + halfHeight);
  }

  // Strips of the given size along one side.
  constexpr IRECT GetFromTop(float h) const { return IRECT(L, T, R, T + h); }
  constexpr IRECT GetFromBottom(float h) const { return IRECT(L, B - h, R, B); }
  constexpr IRECT GetFromLeft(float w) const { return IRECT(L, T, L + w, B); }
  constexpr IRECT GetFromRight(float w) const { return IRECT(R - w, T, R, B); }
  // What is left after taking such a strip away.
  constexpr IRECT GetReducedFromTop(float h) const { return IRECT(L, T + h, R, B); }
  constexpr IRECT GetReducedFromBottom(float h) const { return IRECT(L, T, R, B - h); }
  constexpr IRECT GetReducedFromLeft(float w) const { return IRECT(L + w, T, R, B); }
  constexpr IRECT GetReducedFromRight(float w) const { return IRECT(L, T, R - w, B); }

  // Cell (row, column) of an nRows by nColumns grid of equal cells; this rectangle itself when
  // the grid has no cells or the cell lies outside it.
  constexpr IRECT GetGridCell(int row, int column, int nRows, int nColumns) const
  {
    if (nRows <= 0 || nColumns <= 0 || row < 0 || column < 0 || row >= nRows || column >= nColumns)
      return *this;
    const float cw = W() / static_cast<float>(nColumns);
    const float ch = H() / static_cast<float>(nRows);
    return IRECT(L + cw * static_cast<float>(column), T + ch * static_cast<float>(row),
                 L + cw * static_cast<float>(column + 1), T + ch * static_cast<float>(row + 1));
  }
  // Cell number index counted row by row.
  constexpr IRECT GetGridCell(int index, int nRows, int nColumns) const
  {
    if (nColumns <= 0)
      return *this;
    return GetGridCell(index / nColumns, index % nColumns, nRows, nColumns);
  }
};

// A growable list of rectangles in insertion order (the dirty areas of one frame).
class IRECTList
{
public:
  void Add(const IRECT& r) { mRects.push_back(r); }
  // Out-of-range indices are ignored (Set) or give an empty rectangle (Get).
  void Set(int index, const IRECT& r);
  IRECT Get(int index) const;
  int Size() const { return static_cast<int>(mRects.size()); }
  // Keeps the storage, so a list refilled every frame stops allocating.
  void Clear() { mRects.clear(); }

  // The union of all rectangles (empty ones ignored); empty for an empty list.
  IRECT Bounds() const;
  // Every rectangle aligned outward to device pixels at the scale.
  void PixelAlign(float scale);

  // Rewrites the list to cover exactly the same area with fewer rectangles that do not overlap.
  // Rectangles without area (empty, zero-width or zero-height) cover nothing and are dropped.
  void Optimize();

  // True when a or b is empty, or when the two share a full edge length and touch or overlap
  // along it, so that their union is exactly the area of both.
  static bool CanMerge(const IRECT& a, const IRECT& b);
  // Cuts the part of list[index] outside i (which covers one corner of it) into two rectangles:
  // list[index] becomes one, the other is appended to the list.
  static void SplitCorner(std::vector<IRECT>& list, const IRECT& i, int index);
  // Takes the band i (spanning the full width or the full height of list[index]) out of
  // list[index]: it keeps the piece before the band, and the piece beyond the band, when the
  // band does not reach the far side, is appended.
  static void SubtractBand(std::vector<IRECT>& list, const IRECT& i, int index);

  std::vector<IRECT> mRects;
};

// ---- Colours and blending -----------------------------------------------------------------

// Alpha, red, green, blue, each 0..255. The default is opaque black.
struct IColor
{
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  constexpr bool operator==(const IColor&) const = default;
};

// Porter-Duff operators of the drawing interface.
enum EBlendMode : int32_t
{
  kSourceOver = 0,
  kSourceIn = 1,
  kSourceOut = 2,
  kSourceAtop = 3,
  kDestinationOver = 4,
  kDestinationIn = 5,
  kDestinationOut = 6,
  kDestinationAtop = 7,
  kPlus = 8,
  kXor = 9,
};

// How something is drawn over what is there; drawing without one means kSourceOver at weight 1.
struct IBlendSpec
{
  EBlendMode mMethod = kSourceOver;
  float mWeight = 1.f;  // 0..1, the opacity of what is drawn

  constexpr IBlendSpec() = default;
  constexpr IBlendSpec(EBlendMode method, float weight) : mMethod(method), mWeight(weight) {}
  constexpr bool operator==(const IBlendSpec&) const = default;
};

// ---- Transforms, patterns and path styles -------------------------------------------------

// Maps (x, y) to (xx x + xy y + tx, yx x + yy y + ty).
struct IAffineTransform
{
  double xx = 1.0;
  double yx = 0.0;
  double xy = 0.0;
  double yy = 1.0;
  double tx = 0.0;
  double ty = 0.0;

  constexpr IAffineTransform() = default;
  constexpr IAffineTransform(double xx_, double yx_, double xy_, double yy_, double tx_, double ty_)
      : xx(xx_), yx(yx_), xy(xy_), yy(yy_), tx(tx_), ty(ty_)
  {
  }
  constexpr bool operator==(const IAffineTransform&) const = default;

  static constexpr IAffineTransform Translation(double x, double y)
  {
    return IAffineTransform(1.0, 0.0, 0.0, 1.0, x, y);
  }
  static constexpr IAffineTransform Scaling(double sx, double sy)
  {
    return IAffineTransform(sx, 0.0, 0.0, sy, 0.0, 0.0);
  }
  // Positive angles turn clockwise on screen (y points down).
  static IAffineTransform Rotation(double degrees);
  // x' = x + tan(xDegrees) y, y' = tan(yDegrees) x + y.
  static IAffineTransform Skew(double xDegrees, double yDegrees);

  // this x n: n acts first on a point, then this.
  constexpr IAffineTransform Multiplied(const IAffineTransform& n) const
  {
    return IAffineTransform(xx * n.xx + xy * n.yx, yx * n.xx + yy * n.yx, xx * n.xy + xy * n.yy,
                            yx * n.xy + yy * n.yy, xx * n.tx + xy * n.ty + tx,
                            yx * n.tx + yy * n.ty + ty);
  }
  constexpr void TransformPoint(double& x, double& y) const
  {
    const double x0 = x;
    x = xx * x0 + xy * y + tx;
    y = yx * x0 + yy * y + ty;
  }
};

struct IGradientStop
{
  IColor mColor;
  float mOffset = 0.f;  // 0..1 along the gradient

  constexpr bool operator==(const IGradientStop&) const = default;
};

enum EPatternType : int32_t
{
  kPatternSolid = 0,
  kPatternLinear = 1,
  kPatternRadial = 2,
  kPatternSweep = 3,
};

enum EPatternExtend : int32_t
{
  kExtendNone = 0,
  kExtendPad = 1,
  kExtendReflect = 2,
  kExtendRepeat = 3,
};

// A solid colour or a gradient. The transform maps drawing coordinates to pattern space, where a
// linear gradient runs from (0, 0) to (0, 1) and a radial one is centred on (0, 0) with radius 1.
struct IFillPattern
{
  static constexpr int kMaxStops = 16;

  EPatternType mType = kPatternSolid;
  EPatternExtend mExtend = kExtendPad;
  IGradientStop mStops[kMaxStops] = {};
  int32_t mNStops = 0;
  IAffineTransform mTransform;

  constexpr IFillPattern() = default;
  // Solid: one stop of the colour at offset 0, extend pad, identity transform.
  constexpr IFillPattern(const IColor& color) : mNStops(1) { mStops[0] = {color, 0.f}; }
  constexpr IFillPattern(EPatternType type, EPatternExtend extend) : mType(type), mExtend(extend) {}
  constexpr bool operator==(const IFillPattern&) const = default;

  // Appends a stop; refused (false) when all sixteen are in use.
  bool AddStop(const IColor& color, float offset);
};

enum ELineCap : int32_t
{
  kCapButt = 0,
  kCapRound = 1,
  kCapSquare = 2,
};

enum ELineJoin : int32_t
{
  kJoinMiter = 0,
  kJoinRound = 1,
  kJoinBevel = 2,
};

enum EFillRule : int32_t
{
  kFillWinding = 0,
  kFillEvenOdd = 1,
};

// Dash lengths in editor units; a count of 0 draws a solid line.
struct IDashPattern
{
  static constexpr int kMaxDashes = 8;

  float mLengths[kMaxDashes] = {};
  float mOffset = 0.f;
  int32_t mCount = 0;

  constexpr bool operator==(const IDashPattern&) const = default;
};

struct IStrokeStyle
{
  float mMiterLimit = 10.f;
  bool mPreserve = false;  // keep the path after stroking
  ELineCap mCapOption = kCapButt;
  ELineJoin mJoinOption = kJoinMiter;
  IDashPattern mDash;

  constexpr bool operator==(const IStrokeStyle&) const = default;
};

struct IFillStyle
{
  EFillRule mFillRule = kFillWinding;
  bool mPreserve = false;  // keep the path after filling

  constexpr bool operator==(const IFillStyle&) const = default;
};

// ---- Text ---------------------------------------------------------------------------------

// A text style. The default is kTextDefault.
struct IText
{
  static constexpr int kFontIdSize = 64;

  char mFont[kFontIdSize] = {};  // font id, NUL-terminated, cut to 63 characters
  float mSize = 0.f;             // points
  IColor mFGColor;               // text
  IColor mTextEntryBGColor;      // background of a text entry field
  IColor mTextEntryFGColor;      // text of a text entry field
  float mAngle = 0.f;            // rotation in degrees
  EAlign mAlign = kAlignCenter;
  EVAlign mVAlign = kVAlignMiddle;

  constexpr IText();
  constexpr IText(float size, const IColor& color, const char* font, EAlign align, EVAlign valign,
                  float angle, const IColor& entryBG, const IColor& entryFG)
      : mSize(size), mFGColor(color), mTextEntryBGColor(entryBG), mTextEntryFGColor(entryFG),
        mAngle(angle), mAlign(align), mVAlign(valign)
  {
    for (int i = 0; font && i < kFontIdSize - 1 && font[i]; ++i)
      mFont[i] = font[i];
  }

  constexpr bool operator==(const IText& other) const
  {
    for (int i = 0; i < kFontIdSize; ++i)
      if (mFont[i] != other.mFont[i])
        return false;
    return mSize == other.mSize && mFGColor == other.mFGColor &&
           mTextEntryBGColor == other.mTextEntryBGColor &&
           mTextEntryFGColor == other.mTextEntryFGColor && mAngle == other.mAngle &&
           mAlign == other.mAlign && mVAlign == other.mVAlign;
  }

  // Copies with one field changed, for styles derived from another.
  constexpr IText WithSize(float size) const
  {
    IText t = *this;
    t.mSize = size;
    return t;
  }
  constexpr IText WithVAlign(EVAlign valign) const
  {
    IText t = *this;
    t.mVAlign = valign;
    return t;
  }
  constexpr IText WithAlign(EAlign align) const
  {
    IText t = *this;
    t.mAlign = align;
    return t;
  }
  constexpr IText WithFGColor(const IColor& color) const
  {
    IText t = *this;
    t.mFGColor = color;
    return t;
  }
};

// ---- Input records ------------------------------------------------------------------------

// Buttons and modifiers of a pointer event: L left, R right, S shift, C control, A alt.
struct IMouseMod
{
  bool L = false;
  bool R = false;
  bool S = false;
  bool C = false;
  bool A = false;
  uint64_t touchID = 0;     // 0 for the mouse
  float touchRadius = 0.f;  // contact size of a touch

  constexpr bool IsTouch() const { return touchID != 0; }
};

// One pointer (mouse or touch) of an event, in editor units; dX, dY the movement of a drag.
struct IMouseInfo
{
  float x = 0.f;
  float y = 0.f;
  float dX = 0.f;
  float dY = 0.f;
  IMouseMod ms;
};

// ---- Control values -----------------------------------------------------------------------

// One value of a control, linked to a plug-in parameter or not.
struct IBoundValue
{
  int32_t mParamIdx = -1;  // -1: not linked
  double mValue = 0.0;     // normalised 0..1
};

// ---- Vector palettes and styles -----------------------------------------------------------

enum EVColorRole : int
{
  kRoleBackground = 0,
  kRoleFill,
  kRolePressed,
  kRoleFrame,
  kRoleHighlight,
  kRoleShadow,
  kRoleExtra1,
  kRoleExtra2,
  kRoleExtra3,
  kNumVColors
};

enum EVButtonShape : int
{
  kShapeRect = 0,
  kShapeEllipse = 1,
  kShapeTriangle = 2,
  kShapeCapped = 3,
  kShapeTabbed = 4,
};

// The nine colours of a vector control, indexed by EVColorRole. The default is kPaletteDefault.
struct IVColorSet
{
  IColor mColors[kNumVColors];

  constexpr IVColorSet();
  // The list fills roles 0, 1, 2... in order; roles it does not reach keep their defaults. A list
  // of more than nine colours is a caller error: the palette then stays kPaletteDefault.
  constexpr IVColorSet(std::initializer_list<IColor> colors);

  // An out-of-range role reads the background colour and writes nothing.
  constexpr const IColor& GetColor(EVColorRole role) const
  {
    return mColors[ValidRole(role) ? role : kRoleBackground];
  }
  constexpr void SetColor(EVColorRole role, const IColor& color)
  {
    if (ValidRole(role))
      mColors[role] = color;
  }
  constexpr bool operator==(const IVColorSet&) const = default;

private:
  static constexpr bool ValidRole(int role) { return role >= 0 && role < kNumVColors; }
};

// The look of a vector control, copied by value. The default is kStyleDefault.
struct IVStyle
{
  bool hideCursorOnDrag = true;
  bool labelVisible = true;
  bool valueVisible = true;
  bool framed = true;
  bool shadowed = true;
  bool layeredFill = false;
  float cornerRounding = 0.f;  // times half the smaller side of the shape
  float frameWidth = 1.f;
  float shadowDistance = 3.f;
  float widgetScale = 1.f;
  float shapeAngle = 0.f;  // degrees, clockwise
  IVColorSet palette;
  IText labelStyle;
  IText valueStyle;

  constexpr IVStyle();
  constexpr bool operator==(const IVStyle&) const = default;
};

// ---- Backend objects the caches and layers hold -------------------------------------------

// A bitmap of the drawing backend; the backend derives from it and frees its surface in its
// destructor.
class APIBitmap
{
public:
  APIBitmap() = default;
  APIBitmap(void* nativeHandle, int pixelWidth, int pixelHeight, float scale, float drawScale)
      : mNativeHandle(nativeHandle), mPixelWidth(pixelWidth), mPixelHeight(pixelHeight),
        mResolutionScale(scale), mBitmapDrawScale(drawScale)
  {
  }
  virtual ~APIBitmap() = default;
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  void* GetBitmap() const { return mNativeHandle; }
  int GetWidth() const { return mPixelWidth; }    // device pixels
  int GetHeight() const { return mPixelHeight; }  // device pixels
  float GetScale() const { return mResolutionScale; }
  float GetDrawScale() const { return mBitmapDrawScale; }

protected:
  void* mNativeHandle = nullptr;  // the backend's drawable record; null in an empty bitmap
  int32_t mPixelWidth = 0;
  int32_t mPixelHeight = 0;
  float mResolutionScale = 0.f;  // 1, 2, ... ; 0 in an empty bitmap
  float mBitmapDrawScale = 1.f;
};

}  // namespace igraphics
}  // namespace iplug

#include "IGraphicsConstants.h"
