// The native text field as a GtkEntry over its view. The model's field stays the one truth: every
// insertion and deletion the entry is asked for is made by the field (its formatter may refuse it
// or replace the result) and the entry then shows the field's text. Return, Tab and Shift+Tab
// reach the field as the keys they are; losing the focus inside a window that keeps it ends the
// edit as a click beside the field does.
#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstring>
#include <set>

#include "AppKit.h"
#include "GtkState.h"

namespace compat
{
namespace
{

constexpr const char* kUpdating = "compat-updating";  // set while the entry shows the field's text
constexpr const char* kFiltering = "compat-filtering";  // set while the field makes an edit

// The field makes an edit the entry was asked for; the entry shows the outcome afterwards.
template <typename Edit>
void Filter(GtkEditable* entry, Edit edit)
{
  g_object_set_data(G_OBJECT(entry), kFiltering, GINT_TO_POINTER(1));
  NSAutoreleasePool pool;
  edit();
  g_object_set_data(G_OBJECT(entry), kFiltering, nullptr);
}

// UTF-16 offsets (the model's) and character offsets (GTK's) of a text.
size_t Utf16Offset(const char* text, gint characters)
{
  const gchar* end = g_utf8_offset_to_pointer(text, characters);
  return Utf16FromUtf8(std::string(text, end)).size();
}

gint CharacterOffset(const std::string& text, size_t units)
{
  const std::string prefix = Utf8FromUtf16(Utf16FromUtf8(text).substr(0, units));
  return static_cast<gint>(g_utf8_strlen(prefix.c_str(), -1));
}

// Shows the field's text and caret; the entry's own handlers stay out of it.
gint ShowFieldText(GtkWidget* entry, NSTextField* field)
{
  const std::string text = field->stringValue();
  g_object_set_data(G_OBJECT(entry), kUpdating, GINT_TO_POINTER(1));
  if (text != gtk_entry_get_text(GTK_ENTRY(entry)))
    gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
  g_object_set_data(G_OBJECT(entry), kUpdating, nullptr);
  NSText* editor = field->currentEditor();
  return editor ? CharacterOffset(text, editor->compatSelectionStart()) : 0;
}

bool Updating(GtkEditable* entry) { return g_object_get_data(G_OBJECT(entry), kUpdating); }

void OnInsert(GtkEditable* entry, const gchar* text, gint length, gint* position, gpointer data)
{
  if (Updating(entry))
    return;
  auto* field = static_cast<NSTextField*>(data);
  g_signal_stop_emission_by_name(entry, "insert-text");
  if (!field->compatIsEditing())
    return;
  Filter(entry,
         [&]
         {
           field->currentEditor()->compatSelect(
               Utf16Offset(gtk_entry_get_text(GTK_ENTRY(entry)), *position), 0);
           field->compatInsertText(std::string(text, length < 0 ? std::strlen(text) : length));
         });
  *position = ShowFieldText(GTK_WIDGET(entry), field);
}

void OnDelete(GtkEditable* entry, gint start, gint end, gpointer data)
{
  if (Updating(entry))
    return;
  auto* field = static_cast<NSTextField*>(data);
  g_signal_stop_emission_by_name(entry, "delete-text");
  if (!field->compatIsEditing())
    return;
  const char* current = gtk_entry_get_text(GTK_ENTRY(entry));
  if (end < 0)
    end = static_cast<gint>(g_utf8_strlen(current, -1));
  if (end <= start)
    return;
  Filter(entry,
         [&]
         {
           const size_t from = Utf16Offset(current, start);
           field->currentEditor()->compatSelect(from, Utf16Offset(current, end) - from);
           field->compatDeleteBackward();
         });
  gtk_editable_set_position(entry, ShowFieldText(GTK_WIDGET(entry), field));
}

// A key as the field hears it from the window (the model's key path ends its edit).
void SendKey(NSTextField* field, const char* name)
{
  KeyStroke key;
  if (!field->window() || !KeyStrokeForName(name, 0, key))
    return;
  EventRecord record;
  record.type = NSEventTypeKeyDown;
  record.keyCode = key.keyCode;
  record.characters = key.characters;
  record.charactersIgnoringModifiers = key.charactersIgnoringModifiers;
  record.modifierFlags = key.modifierFlags;
  record.window = field->window();
  record.timestamp = gtk_get_current_event_time() / 1000.0;
  NSAutoreleasePool pool;
  field->retain();  // ending the edit may take the field away
  field->window()->sendEvent(NSEvent::compatEventWith(record));
  field->release();
}

void OnActivate(GtkEntry*, gpointer data) { SendKey(static_cast<NSTextField*>(data), "Return"); }

gboolean OnEntryKey(GtkWidget*, GdkEventKey* event, gpointer data)
{
  if (event->keyval != GDK_KEY_Tab && event->keyval != GDK_KEY_ISO_Left_Tab &&
      event->keyval != GDK_KEY_KP_Enter)
    return FALSE;
  SendKey(static_cast<NSTextField*>(data), gdk_keyval_name(event->keyval));
  return TRUE;
}

gboolean OnFocusOut(GtkWidget* entry, GdkEventFocus*, gpointer data)
{
  auto* field = static_cast<NSTextField*>(data);
  GtkWidget* toplevel = gtk_widget_get_toplevel(entry);
  // Focus that left with the whole window (another program) comes back to the edit.
  if (!GTK_IS_WINDOW(toplevel) || !gtk_window_is_active(GTK_WINDOW(toplevel)) ||
      !field->compatIsEditing() || !field->window())
    return FALSE;
  NSAutoreleasePool pool;
  field->retain();
  field->window()->makeFirstResponder(field->superview());
  field->release();
  return FALSE;
}

// Fonts from files are made known to fontconfig, and so to Pango, once.
void RegisterFontFile(const std::string& path)
{
  static std::set<std::string> registered;
  if (path.empty() || !registered.insert(path).second)
    return;
  if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())))
    if (PangoFontMap* map = pango_cairo_font_map_get_default(); PANGO_IS_FC_FONT_MAP(map))
      pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
}

std::string CssColor(NSColor* color)
{
  char text[96];
  g_snprintf(text, sizeof text, "rgba(%d,%d,%d,%.3f)",
             static_cast<int>(std::lround(color->redComponent() * 255)),
             static_cast<int>(std::lround(color->greenComponent() * 255)),
             static_cast<int>(std::lround(color->blueComponent() * 255)), color->alphaComponent());
  return text;
}

}  // namespace

void MakeTextEntry(GtkDriver::State&, GtkViewRecord& record, NSTextField* field)
{
  GtkWidget* entry = gtk_entry_new();
  record.outer = record.entry = entry;
  gtk_entry_set_has_frame(GTK_ENTRY(entry), FALSE);
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);  // the view's frame decides its width
  // Its own style: the field's font and colours, no border.
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(entry), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set_data_full(G_OBJECT(entry), "compat-css", css, g_object_unref);
  // The text is in place before the filters are: GTK filters programmatic text as well.
  RefreshTextEntry(record, field);
  record.entrySignals = {
      g_signal_connect(entry, "insert-text", G_CALLBACK(OnInsert), field),
      g_signal_connect(entry, "delete-text", G_CALLBACK(OnDelete), field),
      g_signal_connect(entry, "activate", G_CALLBACK(OnActivate), field),
      g_signal_connect(entry, "key-press-event", G_CALLBACK(OnEntryKey), field),
      g_signal_connect(entry, "focus-out-event", G_CALLBACK(OnFocusOut), field),
  };
}

void RefreshTextEntry(GtkViewRecord& record, NSTextField* field)
{
  GtkWidget* entry = record.entry;
  if (!entry)
    return;
  // While the field makes an edit the entry asked for, the entry shows its outcome afterwards.
  if (!Updating(GTK_EDITABLE(entry)) && !g_object_get_data(G_OBJECT(entry), kFiltering))
  {
    const gint caret = ShowFieldText(entry, field);
    NSText* editor = field->currentEditor();
    if (editor && editor->compatSelectionLength() > 0)
      gtk_editable_select_region(
          GTK_EDITABLE(entry), caret,
          CharacterOffset(field->stringValue(),
                          editor->compatSelectionStart() + editor->compatSelectionLength()));
  }
  gtk_editable_set_editable(GTK_EDITABLE(entry), field->isEditable());
  const NSTextAlignment alignment = field->alignment();
  gtk_entry_set_alignment(GTK_ENTRY(entry), alignment == NSTextAlignmentRight    ? 1.0f
                                            : alignment == NSTextAlignmentCenter ? 0.5f
                                                                                 : 0.0f);
  std::string css = "entry { border: none; box-shadow: none; padding: 0; min-height: 0;";
  if (NSFont* font = field->font())
  {
    RegisterFontFile(font->fontDescriptor()->compatFilePath());
    char size[48];
    g_snprintf(size, sizeof size, " font-size: %.2fpx;", font->pointSize());
    css += " font-family: \"" + font->familyName() + "\";" + size;
  }
  if (field->textColor())
    css += " color: " + CssColor(field->textColor()) +
           "; caret-color: " + CssColor(field->textColor()) + ";";
  if (field->backgroundColor())
    css += " background: " + CssColor(field->backgroundColor()) + ";";
  css += " }";
  auto* provider = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(entry), "compat-css"));
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
}

void RemoveTextEntry(GtkViewRecord& record)
{
  // Handlers first: the entry's focus loss as it goes is no end of an edit.
  for (gulong handler : record.entrySignals)
    g_signal_handler_disconnect(record.entry, handler);
  record.entrySignals.clear();
  if (record.entry)
    gtk_widget_destroy(record.entry);
  record.entry = record.outer = nullptr;
}

void GtkDriver::TextFieldChanged(NSTextField* field)
{
  if (GtkViewRecord* record = mState->ViewOf(field); record && record->entry)
    RefreshTextEntry(*record, field);
}

}  // namespace compat
