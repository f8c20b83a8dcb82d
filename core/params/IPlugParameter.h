#pragma once
// One automatable value of a plug-in: a real value with range, step, default, unit, name, group and
// display rules, mapped to and from a normalised position 0..1 by an owned shape.

#include "WDLHeapBuf.h"
#include "WDLStringBuf.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace iplug
{

class IParam
{
public:
  enum EValueKind
  {
    kKindUnset = 0,
    kKindBool = 1,
    kKindInt = 2,
    kKindEnum = 3,
    kKindDouble = 4,
  };

  // The meaning each code has for hosts.
  enum EUnitCode
  {
    kUnitPercent = 0,
    kUnitSeconds = 1,
    kUnitMilliseconds = 2,
    kUnitSamples = 3,
    kUnitDecibels = 4,
    kUnitLinearGain = 5,
    kUnitPan = 6,
    kUnitPhase = 7,
    kUnitDegrees = 8,
    kUnitMeters = 9,
    kUnitRate = 10,
    kUnitRatio = 11,
    kUnitFrequency = 12,
    kUnitOctaves = 13,
    kUnitCents = 14,
    kUnitAbsoluteCents = 15,
    kUnitSemitones = 16,
    kUnitMidiNote = 17,
    kUnitMidiController = 18,
    kUnitBeatsPerMinute = 19,
    kUnitBeats = 20,
    kUnitCustom = 21,  // the label names the unit; without a label the unit is generic
  };

  enum EOptionBits
  {
    kFlagNotAutomatable = 1,  // hosts are told it cannot change in real time
    kFlagStepped = 2,         // stored values snap to whole multiples of the step
    kFlagNegateDisplay = 4,   // shown and parsed as -v
    kFlagSignDisplay = 8,     // non-zero values shown with "+" or "-"
    kFlagMeta = 16,           // changing it may change other parameters
  };

  // The curve hosts are told the shape draws.
  enum EDisplayKind
  {
    kDisplayLinear = 0,
    kDisplayLog = 1,
    kDisplayExp = 2,
    kDisplaySquared = 3,
    kDisplaySquareRoot = 4,
    kDisplayCubed = 5,
    kDisplayCubeRoot = 6,
  };

  static constexpr int kTextSize =
      32;  // name, label, group and display texts: 31 characters and a zero
  static constexpr int kMaxValueTextLength = 32;

  // Writes the whole display text of a value; when set it decides every display text.
  using DisplayFunc = std::function<void(double value, WDL_StringBuf& text)>;

  struct NamedValue
  {
    double value;
    char text[kTextSize];
  };

  // ---- shapes: the mapping between positions 0..1 and real values ----
  // Duplicate and Prepare run at set-up [main-thread]; the mappings run wherever values are
  // converted [any-thread] and read only what Prepare wrote.
  class Shape
  {
  public:
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Duplicate() const = 0;
    // Binds to the parameter's range once it is initialised.
    virtual void Prepare(const IParam&) {}
    virtual EDisplayKind CurveDisplayKind() const = 0;
    virtual double ValueAt(const IParam& param, double position) const = 0;
    // Not clamped; 0 for a range the shape cannot map.
    virtual double PositionOf(const IParam& param, double value) const = 0;
  };

  class ShapeLinear : public Shape
  {
  public:
    std::unique_ptr<Shape> Duplicate() const override;
    EDisplayKind CurveDisplayKind() const override { return kDisplayLinear; }
    double ValueAt(const IParam& param, double position) const override;
    double PositionOf(const IParam& param, double value) const override;
  };

  // value = min + (max - min) * position^exponent
  class ShapePowCurve : public Shape
  {
  public:
    explicit ShapePowCurve(double exponent) : mExponent(exponent) {}
    std::unique_ptr<Shape> Duplicate() const override;
    EDisplayKind CurveDisplayKind() const override;
    double ValueAt(const IParam& param, double position) const override;
    double PositionOf(const IParam& param, double value) const override;

  private:
    double mExponent;
  };

  // Exponential from the minimum (or 1e-8 when that is not above 0) to the maximum.
  class ShapeExp : public Shape
  {
  public:
    std::unique_ptr<Shape> Duplicate() const override;
    void Prepare(const IParam& param) override;
    EDisplayKind CurveDisplayKind() const override { return kDisplayLog; }
    double ValueAt(const IParam& param, double position) const override;
    double PositionOf(const IParam& param, double value) const override;

  private:
    double mSpan = 0.0;  // ln(max / start)
    double mBase = 0.0;  // ln(start)
  };

  // [main-thread] Kind unset, custom unit, value 0, range 0..1, step 1, linear.
  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // ---- set-up: once per parameter, from the plug-in's constructor [main-thread] ----
  // Each returns false and leaves the parameter as it was when an argument is unusable: a number
  // that is not finite, a step of 0 or below, a missing text, an empty enumeration or note range.
  bool SetupDouble(const char* name, double defaultValue, double min, double max, double step,
                   const char* label = "", int flags = 0, const char* group = "",
                   const Shape& shape = ShapeLinear(), EUnitCode unit = kUnitCustom,
                   DisplayFunc displayFunc = nullptr);
  bool SetupBool(const char* name, bool defaultValue, const char* label, int flags,
                 const char* group, const char* offText, const char* onText);
  bool SetupInt(const char* name, int defaultValue, int min, int max, const char* label = "",
                int flags = 0, const char* group = "");
  // texts: none, or exactly count texts (none as well when the first is null).
  bool SetupEnum(const char* name, int defaultIndex, int count, const char* label, int flags,
                 const char* group, const std::vector<const char*>& texts = {});
  bool SetupEnumList(const char* name, int defaultIndex, const std::vector<const char*>& texts,
                     int flags = 0, const char* group = "");
  bool SetupFrequency(const char* name, double defaultValue, double min, double max, double step,
                      int flags = 0, const char* group = "");
  bool SetupSeconds(const char* name, double defaultValue, double min, double max, double step,
                    int flags = 0, const char* group = "");
  bool SetupMilliseconds(const char* name, double defaultValue, double min, double max,
                         int flags = 0, const char* group = "");
  bool SetupGain(const char* name, double defaultValue, double min, double max, double step,
                 int flags = 0, const char* group = "");
  bool SetupPercentage(const char* name, double defaultValue, double min, double max, int flags = 0,
                       const char* group = "");
  bool SetupDegrees(const char* name, double defaultValue, double min, double max, int flags = 0,
                    const char* group = "");
  // Entries name the notes lowest..highest ("C 4" is note 60 when middleCIsC4, else "C 3").
  bool SetupPitch(const char* name, int defaultIndex, int lowestNote, int highestNote,
                  int flags = 0, const char* group = "", bool middleCIsC4 = true);
  // A copy of source; the first occurrence of search in its name becomes replace, and the group
  // becomes newGroup when that is not empty.
  bool SetupFromParam(const IParam& source, const char* search, const char* replace,
                      const char* newGroup);

  // ---- values [any-thread] ----
  // Every store is an atomic exchange. A value that is not finite leaves the parameter unchanged.
  double Value() const
  {
    return mCurrent.load(std::memory_order_acquire);
  }                                 // pairs with the exchanging stores
  double Snap(double value) const;  // nearest whole step when stepped
  double
  Constrain(double value) const;  // snapped and clamped; the current value for non-finite input
  void Set(double value);
  double FromNormalized(double position) const;
  void SetNormalized(double position);
  double ToNormalized(double value) const;  // 0..1
  double GetNormalized() const { return ToNormalized(Value()); }
  void SetToDefault();  // the default, snapped and clamped as set-up stored it

  // ---- description [any-thread] ----
  EValueKind Kind() const { return mKind; }
  EUnitCode UnitCode() const { return mUnitCode; }
  int OptionBits() const { return mOptionBits; }
  bool HasFlag(EOptionBits flag) const { return (mOptionBits & flag) != 0; }
  double Min() const { return mLowest; }
  double Max() const { return mHighest; }
  double Step() const { return mIncrement; }
  double Default() const { return mInitial; }
  int Decimals() const { return mDecimals; }
  const char* NameString() const { return mTitle; }
  const char* Label() const { return mUnitText; }
  const char* GroupString() const { return mGroupTitle; }
  const Shape& GetShape() const { return *mMapping; }
  void GetBounds(double& min, double& max) const;
  void SetDecimals(int digits);  // [main-thread] 0..15

  // ---- display texts and parsing [any-thread] ----
  // The display text of a value (normalised when valueIsNormalized), at most 32 characters.
  void WriteValueText(double value, bool valueIsNormalized, WDL_StringBuf& text,
                      bool useDisplayTexts = true) const;
  // The current value's display text, then " " and the shown label when there is one.
  void WriteValueTextWithLabel(WDL_StringBuf& text, bool useDisplayTexts = true) const;
  // A display text matching exactly, else the leading number (0 when none), constrained.
  double ParseValueText(const char* text) const;
  const char* FindDisplayText(double value) const;  // "" when no entry has exactly this value
  bool LookupDisplayText(const char* text, double& value) const;
  // "" when the current value (truncated) has a display text, else the label.
  const char* ShownLabel() const;
  void AddDisplayText(double value, const char* text);  // [main-thread]
  int CountDisplayTexts() const;
  // null when the index is outside 0..CountDisplayTexts() - 1.
  const char* DisplayTextAt(int index, double* value = nullptr) const;

  // [main-thread] Appends {"id":..., "name":..., "type":..., "min":..., "max":..., "default":..., "rate":"control"}.
  void WriteJson(WDL_StringBuf& json, int index) const;

private:
  static bool Finite(double a, double b, double c, double d);
  void Initialise(const char* name, double defaultValue, double min, double max, double step,
                  const char* label, int flags, const char* group, const Shape& shape,
                  EUnitCode unit, DisplayFunc displayFunc);
  void SetKindIfUnset(EValueKind kind);
  bool SetupStepped(EValueKind kind, const char* name, int defaultValue, int min, int max,
                    const char* label, int flags, const char* group);

  EValueKind mKind = kKindUnset;
  EUnitCode mUnitCode = kUnitCustom;
  std::atomic<double> mCurrent{0.0};
  double mLowest = 0.0;
  double mHighest = 1.0;
  double mIncrement = 1.0;
  double mInitial = 0.0;
  int mDecimals = 0;
  int mOptionBits = 0;
  char mTitle[kTextSize] = {};
  char mUnitText[kTextSize] = {};
  char mGroupTitle[kTextSize] = {};
  std::unique_ptr<Shape> mMapping;
  DisplayFunc mFormatter;
  WDL_TypedBuf<NamedValue> mValueTexts{4096};
};

}  // namespace iplug
