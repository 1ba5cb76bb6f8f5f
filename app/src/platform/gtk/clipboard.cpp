// The plain-text clipboard and primary selection on GTK.
#include "shell_internal.h"

namespace velmo {
namespace {

GtkClipboard* selection(Selection which) {
  return gtk_clipboard_get(which == Selection::Primary ? GDK_SELECTION_PRIMARY : GDK_SELECTION_CLIPBOARD);
}

class GtkTextClipboard final : public Clipboard {
 public:
  std::optional<std::string> set_text(Selection which, const std::string& text) override {
    // The byte count is passed instead of -1, so GTK takes the length from the string and does not
    // look for a terminator.
    gtk_clipboard_set_text(selection(which), text.data(), static_cast<gint>(text.size()));
    // Asks a clipboard manager to keep the text, so it can still be pasted after this process
    // ends. The primary selection is not stored.
    if (which == Selection::Clipboard) gtk_clipboard_store(selection(which));
    return std::nullopt;
  }

  void request_text(Selection which,
                    std::function<void(std::string text, std::optional<std::string> error)> done) override {
    using Done = std::function<void(std::string, std::optional<std::string>)>;
    gtk_clipboard_request_text(
        selection(which),
        [](GtkClipboard*, const gchar* text, gpointer data) {
          // Takes over the heap copy allocated below, which lets the callback outlive
          // request_text, and frees it once it has run. Null text becomes an empty string without
          // an error.
          std::unique_ptr<Done> done(static_cast<Done*>(data));
          (*done)(text ? text : "", std::nullopt);
        },
        new Done(std::move(done)));
  }
};

}  // namespace

std::unique_ptr<Clipboard> make_gtk_clipboard() { return std::make_unique<GtkTextClipboard>(); }

}  // namespace velmo
