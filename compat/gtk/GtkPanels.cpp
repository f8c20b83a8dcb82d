// Alerts, file panels and the colour panel as GTK dialogs; the clipboard; opening URLs and
// showing files in the file manager.
#include <cctype>

#include "AppKit.h"
#include "GtkState.h"

namespace compat
{
namespace
{

// Our own response ids for the alert's buttons: GTK's negative ids mean other things.
constexpr gint kResponseFor[3] = {101, 100, 99};
// Same order as kResponseFor and the request's buttons, so response 100, at index 1, reads back as
// kAlertAlternate.
constexpr EAlertAnswer kAnswerFor[3] = {kAlertDefault, kAlertAlternate, kAlertOther};

// The toplevel a dialog is placed over. Null when no window is key or the key window's toplevel is
// gone; the dialog then opens without a parent.
GtkWindow* Parent(GtkDriver::State& state)
{
  for (auto& [window, record] : state.windows)
    if (window->isKeyWindow() && record.toplevel)
      return GTK_WINDOW(record.toplevel);
  return nullptr;
}

// A modal dialog runs in a nested loop; a close asked for meanwhile waits, or dismisses it.
gint RunDialog(GtkDriver::State& state, GtkWidget* dialog)
{
  // With a dismissal pending no loop is started. Callers see the same response as for a dialog
  // closed by its window frame, which none of them takes for a choice.
  if (state.dismissing)
    return GTK_RESPONSE_DELETE_EVENT;
  state.EnterModal(dialog);
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  state.LeaveModal();
  // The dialog still exists here. Callers destroy it only after this returns, once it is no longer
  // registered as modal.
  return response;
}

// The allowed types as a filter matching file names case-insensitively.
gboolean HasAllowedType(const GtkFileFilterInfo* info, gpointer data)
{
  const auto& types = *static_cast<const std::vector<std::string>*>(data);
  const std::string name = info->display_name ? info->display_name : "";
  // Only what follows the last dot counts: "Take.1.WAV" gives "wav". A name without a dot never
  // matches, and the allowed types are written without theirs.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos)
    return FALSE;
  std::string extension = name.substr(dot + 1);
  // tolower is undefined for negative values, which the bytes of a UTF-8 name can be where char is
  // signed, hence the cast.
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Taken by value: the lowercasing must not change the caller's list.
  for (std::string type : types)
  {
    for (char& c : type)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type == extension)
      return TRUE;
  }
  return FALSE;
}

std::string ExpandHome(const std::string& path)
{
  // "~/Music" becomes the home directory plus "/Music", as substr(1) keeps the slash. A path such
  // as "~name/Music" is returned unchanged.
  if (path == "~" || path.rfind("~/", 0) == 0)
    return g_get_home_dir() + path.substr(1);
  return path;
}

// OK passes the colour on and leaves the dialog open for another choice; other responses hide it.
// It is not destroyed, so ColorPanelShown can present it again.
void OnColorResponse(GtkDialog* dialog, gint response, gpointer data)
{
  auto& state = *static_cast<GtkDriver::State*>(data);
  if (response == GTK_RESPONSE_OK && state.colorPanel)
  {
    GdkRGBA rgba;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
    // GTK calls this from its own loop, so the autoreleased colour gets a pool here.
    NSAutoreleasePool pool;
    state.colorPanel->compatUserChoseColor(
        NSColor::colorWithDeviceRed(rgba.red, rgba.green, rgba.blue, rgba.alpha));
  }
  if (response != GTK_RESPONSE_OK)
    gtk_widget_hide(GTK_WIDGET(dialog));
}

}  // namespace

EAlertAnswer GtkDriver::RunAlert(const AlertRequest& alert)
{
  // The title goes through "%s" because the argument is a printf format: a title like "50% done"
  // would otherwise be misread.
  GtkWidget* dialog = gtk_message_dialog_new(Parent(*mState), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                             GTK_BUTTONS_NONE, "%s", alert.title.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), alert.title.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", alert.message.c_str());
  // AppKit's order from the right: default, alternate, other. GTK lays buttons out from the left.
  for (int button = 2; button >= 0; --button)
    if (!alert.buttons[button].empty())
      gtk_dialog_add_button(GTK_DIALOG(dialog), alert.buttons[button].c_str(),
                            kResponseFor[button]);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kResponseFor[0]);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), kResponseFor[0]));
  const gint response = RunDialog(*mState, dialog);
  gtk_widget_destroy(dialog);
  // The dialog is gone by now, but the response is a plain number. One that matches no button,
  // from a close or a dismissal, falls through to the last return.
  for (int button = 0; button < 3; ++button)
    if (response == kResponseFor[button])
      return kAnswerFor[button];
  // Closed: as its alternate button when it has one.
  return alert.buttons[1].empty() ? kAlertDefault : kAlertAlternate;
}

// Empty when the user cancels or closes the dialog, when it is dismissed, or when the choice has
// no local path.
std::optional<std::string> GtkDriver::RunFilePanel(const FilePanelRequest& panel)
{
  const GtkFileChooserAction action = panel.kind == EFilePanel::kSave ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : panel.kind == EFilePanel::kOpenFolder
                                          ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* accept = panel.kind == EFilePanel::kSave ? "_Save" : "_Open";
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(panel.title.c_str(), Parent(*mState), action, "_Cancel",
                                  GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_create_folders(chooser, panel.canCreateDirectories ||
                                                   panel.kind == EFilePanel::kOpenFolder);
  if (!panel.directory.empty())
    gtk_file_chooser_set_current_folder(chooser, ExpandHome(panel.directory).c_str());
  if (panel.kind == EFilePanel::kSave)
  {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!panel.fileName.empty())
      gtk_file_chooser_set_current_name(chooser, panel.fileName.c_str());
  }
  if (!panel.allowedTypes.empty() && panel.kind != EFilePanel::kOpenFolder)
  {
    GtkFileFilter* filter = gtk_file_filter_new();
    std::string name;
    // Types "wav" and "aif" give the label "*.wav, *.aif".
    for (const std::string& type : panel.allowedTypes)
      name += (name.empty() ? "*." : ", *.") + type;
    gtk_file_filter_set_name(filter, name.c_str());
    // The filter keeps a pointer to the request's list, not a copy. That holds because the dialog
    // is destroyed before this method returns, and HasAllowedType only reads the list.
    gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, HasAllowedType,
                               const_cast<std::vector<std::string>*>(&panel.allowedTypes), nullptr);
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes it
  }
  std::optional<std::string> chosen;
  if (RunDialog(*mState, dialog) == GTK_RESPONSE_ACCEPT)
    if (gchar* path = gtk_file_chooser_get_filename(chooser))
    {
      chosen = path;
      g_free(path);
    }
  // The chooser is the dialog itself, so the path has to be read before this.
  gtk_widget_destroy(dialog);
  return chosen;
}

// The dialog is built on the first call and reused afterwards. Later calls only load the panel's
// colour and bring it to the front.
void GtkDriver::ColorPanelShown(NSColorPanel* panel)
{
  mState->colorPanel = panel;
  if (!mState->colorDialog)
  {
    mState->colorDialog = gtk_color_chooser_dialog_new("Colours", Parent(*mState));
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(mState->colorDialog), TRUE);
    g_signal_connect(mState->colorDialog, "response", G_CALLBACK(OnColorResponse), mState.get());
    // The handler hides the window and stops the default destruction, which would leave
    // colorDialog pointing at a dead widget.
    g_signal_connect(mState->colorDialog, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete),
                     nullptr);
  }
  if (NSColor* color = panel->color())
  {
    const GdkRGBA rgba = {color->redComponent(), color->greenComponent(), color->blueComponent(),
                          color->alphaComponent()};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(mState->colorDialog), &rgba);
  }
  gtk_window_present(GTK_WINDOW(mState->colorDialog));
}

void GtkDriver::ColorPanelClosed(NSColorPanel* panel)
{
  if (mState->colorPanel != panel)
    return;
  // Cleared before hiding, so a response that still arrives finds no panel to report to.
  mState->colorPanel = nullptr;
  if (mState->colorDialog)
    gtk_widget_hide(mState->colorDialog);
}

std::optional<std::string> GtkDriver::ReadClipboardText()
{
  mState->EnterModal(nullptr);  // the wait runs a nested loop, which ends by itself
  gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  mState->LeaveModal();
  // No text on the clipboard is nullopt, which differs from a text that is empty.
  if (!text)
    return std::nullopt;
  std::string result = text;
  g_free(text);
  return result;
}

bool GtkDriver::WriteClipboardText(const std::string& text)
{
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
  // Asks for the text to be kept by a clipboard manager, so it can outlive this process.
  gtk_clipboard_store(clipboard);
  return true;
}

bool GtkDriver::OpenURL(const std::string& url)
{
  return gtk_show_uri_on_window(Parent(*mState), url.c_str(), GDK_CURRENT_TIME, nullptr);
}

bool GtkDriver::RevealFile(const std::string& path, const std::string&)
{
  // Needs an absolute path; a relative one yields no URI and the method returns false without
  // touching the bus.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri)
    return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  bool shown = false;
  if (bus)
  {
    const gchar* uris[] = {uri, nullptr};
    // Blocks the caller for up to 2000 ms. The call consumes the floating argument variant, so
    // only the reply needs releasing.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    // An error or a timeout gives no reply and counts as not shown.
    shown = reply != nullptr;
    if (reply)
      g_variant_unref(reply);
    // The session connection is shared within the process; this drops only the reference taken
    // above.
    g_object_unref(bus);
  }
  g_free(uri);
  return shown;
}

}  // namespace compat
