// The GTK driver's modal dialogs and clipboard: alerts answered from the keyboard, a save panel's
// typed name, the clipboard read back through the X selection.
#include <unistd.h>

#include "GtkFixture.h"

namespace gtktest
{
namespace
{

using PanelTest = GtkTest;

TEST_F(PanelTest, AlertsAnswerByTheirButtonsAndAClosedAlertAsItsAlternate)
{
  struct Case
  {
    const char* keys;  // pressed once the alert shows
    const char* alternate;
    NSInteger answer;
  };
  const Case cases[] = {
      {"Return", "Cancel", 1},  // the default button has the focus
      {"Escape", "Cancel", 0},  // closed: as the alternate button
      {"Escape", "", 1},        // closed, with no alternate: as the default
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.keys) + " / " + c.alternate);
    Shell("xdotool search --sync --name 'Alert title'; sleep 0.3; xdotool key " +
              std::string(c.keys),
          true);
    EXPECT_EQ(NSRunAlertPanel("Alert title", "Message %@", "OK", c.alternate, "", {"text"}),
              c.answer);
    EXPECT_EQ(Driver().ModalDepth(), 0);
  }
}

TEST_F(PanelTest, ASavePanelAnswersWithTheTypedNameInItsFolder)
{
  char folder[] = "/tmp/gtk_panel_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  NSSavePanel* panel = NSSavePanel::savePanel();
  panel->setAllowedFileTypes({"qpreset"});
  panel->setTitle("Save the patch");
  Shell("xdotool search --sync --name 'Save the patch'; sleep 0.5; xdotool key ctrl+a; "
        "xdotool type patch; xdotool key Return",
        true);
  ASSERT_EQ(panel->runModalForDirectory(folder, "untitled"), NSModalResponseOK);
  EXPECT_EQ(panel->filename(), std::string(folder) + "/patch.qpreset");
  rmdir(folder);
}

TEST_F(PanelTest, TheClipboardGivesBackWhatWasWritten)
{
  NSPasteboard* board = NSPasteboard::generalPasteboard();
  board->clearContents();
  ASSERT_TRUE(board->setString("gain 3 dB", NSPasteboardTypeString));
  EXPECT_EQ(board->stringForType(NSPasteboardTypeString), std::optional<std::string>("gain 3 dB"));
}

}  // namespace
}  // namespace gtktest
