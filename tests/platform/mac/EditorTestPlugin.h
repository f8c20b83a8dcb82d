#pragma once
// The binding's test effect with a small editor, for the platform tests and the headless editor:
// 200 x 100 points holding a knob on the gain (it hides and locks the cursor while dragged), a
// button that prompts for the mode (a native menu: an enumeration) and one that prompts for the
// steps (a native text field: an integer); below them, buttons that open an alert (OK sets the
// mode to Hot), a file panel (a chosen file sets it to Clean) and the colour panel (the chosen
// colour's red sets the gain).

#include "au/TestEffect.h"

namespace iplug::igraphics
{
class IGraphics;
}

class EditorTestPlugin : public TestEffect
{
public:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 100;
  static constexpr const char* kViewClass = "EditorTest_View";

  // Where the layout puts its controls, in editor units.
  static constexpr float kKnob[4] = {10, 10, 60, 60};
  static constexpr float kModeButton[4] = {70, 10, 120, 60};
  static constexpr float kStepsButton[4] = {130, 10, 190, 60};
  static constexpr float kAlertButton[4] = {10, 65, 60, 95};
  static constexpr float kFileButton[4] = {70, 65, 120, 95};
  static constexpr float kColorButton[4] = {130, 65, 190, 95};

  explicit EditorTestPlugin(const iplug::InstanceInfo& info);  // [main-thread]

  static void BuildLayout(iplug::igraphics::IGraphics* graphics);  // [main-thread]
};
