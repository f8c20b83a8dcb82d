/*
 * Fills a parameter from the arguments of its Setup calls. Arguments that can be unusable are
 * checked before the first write, which is how a refused call leaves the parameter as it was. Then
 * every path reaches Initialise, which stores the description, sets the starting value and binds a
 * copy of the shape. Whole-number kinds pass through SetupStepped and may add display texts
 * afterwards, while the unit-specific calls are SetupDouble with a fixed label, shape and unit.
 */
#include "IPlugParameter.h"

#include "FixedText.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace iplug
{
namespace
{
// Digits after the point that show a step whole: 0 for a whole step, else how many times it must
// be multiplied by 10 to become whole (at most 5), or 6.
int DecimalsOf(double step)
{
  // The tolerance absorbs rounding from the repeated multiplication; it is relative for values
  // above 1 and 1e-9 below that.
  const auto whole = [](double x)
  { return std::abs(x - std::round(x)) <= 1e-9 * std::max(1.0, std::abs(x)); };
  double scaled = step;
  // A step of 0.25 becomes 2.5 and then 25, so it needs 2 digits. A third never becomes whole and
  // ends at 6.
  for (int digits = 0; digits <= 5; ++digits, scaled *= 10.0)
  {
    if (whole(scaled))
      return digits;
  }
  return 6;
}

bool AllTextsPresent(const std::vector<const char*>& texts)
{
  return std::none_of(texts.begin(), texts.end(), [](const char* t) { return t == nullptr; });
}

// Floors, so notes below 0 get a name and an octave like every other note.
int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Indexed by the note within its octave. Natural notes are padded to two characters, so the octave
// number lines up: "C 4", "C#4".
constexpr const char* kNoteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                        "F#", "G ", "G#", "A ", "A#", "B "};
}  // namespace

bool IParam::Finite(double a, double b, double c, double d)
{
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// The first kind set wins. Outer calls therefore set theirs before Initialise, whose kKindDouble
// is only the fallback.
void IParam::SetKindIfUnset(EValueKind kind)
{
  if (mKind == kKindUnset)
    mKind = kind;
}

void IParam::Initialise(const char* name, double defaultValue, double min, double max, double step,
                        const char* label, int flags, const char* group, const Shape& shape,
                        EUnitCode unit, DisplayFunc displayFunc)
{
  SetKindIfUnset(kKindDouble);
  CopyFixedText(mTitle, name);
  CopyFixedText(mUnitText, label);
  CopyFixedText(mGroupTitle, group);
  mLowest = min;
  // This also keeps the bounds in order for the clamp below: min 5, max 2 and step 1 give the
  // range 5..6.
  mHighest = std::max(max, min + step);  // a parameter always spans at least one step
  mIncrement = step;
  mInitial = defaultValue;
  mUnitCode = unit;
  mOptionBits = flags;
  mFormatter = std::move(displayFunc);
  // Snap reads the step and the option bits, and the clamp reads the range, so all of them must be
  // stored by now. mInitial keeps the default as given; only the current value is snapped and
  // clamped.
  mCurrent.exchange(std::clamp(Snap(defaultValue), mLowest, mHighest));
  mDecimals = DecimalsOf(step);
  // The shape may be this parameter's own mapping. Duplicate finishes before the assignment
  // releases the old one.
  mMapping = shape.Duplicate();
  // Comes after the range is stored, because a shape may derive its constants from Min and Max
  // here.
  mMapping->Prepare(*this);
}

// Finite ends are not enough: -1e308 and 1e308 pass Finite, but their difference is infinite and
// the call is refused.
bool IParam::SetupDouble(const char* name, double defaultValue, double min, double max, double step,
                         const char* label, int flags, const char* group, const Shape& shape,
                         EUnitCode unit, DisplayFunc displayFunc)
{
  // The step divides when snapping and the span when mapping: both must be usable numbers.
  if (!Finite(defaultValue, min, max, step) || step <= 0.0 ||
      !std::isfinite(std::max(max, min + step) - min))
    return false;
  Initialise(name, defaultValue, min, max, step, label, flags, group, shape, unit,
             std::move(displayFunc));
  return true;
}

// Integers are finite and the step is 1, so the checks of SetupDouble are not needed. The
// kFlagStepped bit makes stored values snap to whole numbers.
bool IParam::SetupStepped(EValueKind kind, const char* name, int defaultValue, int min, int max,
                          const char* label, int flags, const char* group)
{
  SetKindIfUnset(kind);
  Initialise(name, defaultValue, min, max, 1.0, label, flags | kFlagStepped, group, ShapeLinear(),
             kUnitCustom, nullptr);
  return true;
}

bool IParam::SetupBool(const char* name, bool defaultValue, const char* label, int flags,
                       const char* group, const char* offText, const char* onText)
{
  // Checked before SetupStepped writes anything.
  if (!offText || !onText)
    return false;
  SetupStepped(kKindBool, name, defaultValue ? 1 : 0, 0, 1, label, flags, group);
  AddDisplayText(0.0, offText);
  AddDisplayText(1.0, onText);
  return true;
}

bool IParam::SetupInt(const char* name, int defaultValue, int min, int max, const char* label,
                      int flags, const char* group)
{
  return SetupStepped(kKindInt, name, defaultValue, min, max, label, flags, group);
}

bool IParam::SetupEnum(const char* name, int defaultIndex, int count, const char* label, int flags,
                       const char* group, const std::vector<const char*>& texts)
{
  // A null first text means no texts at all; a null further on makes the call fail.
  const bool withTexts = !texts.empty() && texts[0];
  if (count <= 0 ||
      (withTexts && (static_cast<int64_t>(texts.size()) != count || !AllTextsPresent(texts))))
    return false;
  SetupStepped(kKindEnum, name, defaultIndex, 0, count - 1, label, flags, group);
  if (withTexts)
  {
    // Each entry's value is its index, which a snapped value equals exactly, as FindDisplayText
    // requires.
    for (int i = 0; i < count; ++i)
      AddDisplayText(i, texts[static_cast<size_t>(i)]);
  }
  return true;
}

bool IParam::SetupEnumList(const char* name, int defaultIndex,
                           const std::vector<const char*>& texts, int flags, const char* group)
{
  // The size limit makes the cast to int below lossless. Unlike in SetupEnum, a null first text is
  // refused here.
  if (texts.empty() || texts.size() > INT32_MAX || !AllTextsPresent(texts))
    return false;
  return SetupEnum(name, defaultIndex, static_cast<int>(texts.size()), "", flags, group, texts);
}

bool IParam::SetupFrequency(const char* name, double defaultValue, double min, double max,
                            double step, int flags, const char* group)
{
  // With the exponential shape equal travel means equal ratios: for 20..20000 the middle position
  // gives about 632. The temporary shape only has to outlive this call, since Initialise
  // duplicates it.
  return SetupDouble(name, defaultValue, min, max, step, "Hz", flags, group, ShapeExp(),
                     kUnitFrequency);
}

bool IParam::SetupSeconds(const char* name, double defaultValue, double min, double max,
                          double step, int flags, const char* group)
{
  return SetupDouble(name, defaultValue, min, max, step, "Seconds", flags, group, ShapeLinear(),
                     kUnitSeconds);
}

bool IParam::SetupMilliseconds(const char* name, double defaultValue, double min, double max,
                               int flags, const char* group)
{
  // The step of 1 sets the shown decimals to 0 but does not snap: without kFlagStepped in flags,
  // 2.4 is stored as 2.4 and shown as "2".
  return SetupDouble(name, defaultValue, min, max, 1.0, "ms", flags, group, ShapeLinear(),
                     kUnitMilliseconds);
}

bool IParam::SetupGain(const char* name, double defaultValue, double min, double max, double step,
                       int flags, const char* group)
{
  // Linear in decibels: for -60..0 the middle position is -30.
  return SetupDouble(name, defaultValue, min, max, step, "dB", flags, group, ShapeLinear(),
                     kUnitDecibels);
}

bool IParam::SetupPercentage(const char* name, double defaultValue, double min, double max,
                             int flags, const char* group)
{
  return SetupDouble(name, defaultValue, min, max, 1.0, "%", flags, group, ShapeLinear(),
                     kUnitPercent);
}

bool IParam::SetupDegrees(const char* name, double defaultValue, double min, double max, int flags,
                          const char* group)
{
  return SetupDouble(name, defaultValue, min, max, 1.0, "degrees", flags, group, ShapeLinear(),
                     kUnitDegrees);
}

// The value is an index counted from lowestNote, not a note number: with lowestNote 48, note 60 is
// value 12. defaultIndex counts the same way.
bool IParam::SetupPitch(const char* name, int defaultIndex, int lowestNote, int highestNote,
                        int flags, const char* group, bool middleCIsC4)
{
  // 64 bits, because the difference of two ints can overflow an int.
  const int64_t span = static_cast<int64_t>(highestNote) - lowestNote;
  // The note names must fit the display-text list.
  if (span < 0 || (span + 1) * static_cast<int64_t>(sizeof(NamedValue)) > INT32_MAX)
    return false;
  SetupStepped(kKindEnum, name, defaultIndex, 0, static_cast<int>(span), "", flags, group);
  // Note 60 lies in twelve-note block 5, so the offset 1 gives octave 4 and the offset 2 gives
  // octave 3.
  const int octaveOffset = middleCIsC4 ? 1 : 2;
  for (int64_t i = 0; i <= span; ++i)
  {
    const int note = static_cast<int>(lowestNote + i);
    char text[kTextSize];
    // Flooring keeps the index within 0..11 below zero too: note -1 has quotient -1 and index 11,
    // hence "B -2" with offset 1.
    FormatText(text, sizeof text, "%s%i", kNoteNames[note - 12 * FloorDiv(note, 12)],
               FloorDiv(note, 12) - octaveOffset);
    AddDisplayText(static_cast<double>(i), text);
  }
  return true;
}

bool IParam::SetupFromParam(const IParam& source, const char* search, const char* replace,
                            const char* newGroup)
{
  // Edited in a growing string, as the replaced name may exceed the fixed field; Initialise cuts
  // it to size.
  WDL_StringBuf name(source.mTitle);
  if (search && *search)
  {
    if (const char* found = std::strstr(name.Get(), search))
    {
      const int at = static_cast<int>(found - name.Get());
      name.DeleteSub(at, static_cast<int>(std::strlen(search)));
      if (replace && *replace)
        name.Insert(replace, at);
    }
  }
  // Group and label are copied out first, since Initialise overwrites the fields they come from
  // when source is this parameter.
  char group[kTextSize];
  CopyFixedText(group, newGroup && *newGroup ? newGroup : source.mGroupTitle);
  char label[kTextSize];
  CopyFixedText(label, source.mUnitText);

  SetKindIfUnset(source.mKind);
  const int textCount = source.CountDisplayTexts();  // the source may be this parameter
  // The source's default is passed on, not its current value, so the copy starts at the default.
  Initialise(name.Get(), source.mInitial, source.mLowest, source.mHighest, source.mIncrement, label,
             source.mOptionBits, group, *source.mMapping, source.mUnitCode, source.mFormatter);
  for (int i = 0; i < textCount; ++i)
  {
    // Copied by value because AddDisplayText resizes the list, which may move the entries when
    // source is this parameter.
    const NamedValue entry = source.mValueTexts.Get()[i];
    AddDisplayText(entry.value, entry.text);
  }
  return true;
}

}  // namespace iplug
