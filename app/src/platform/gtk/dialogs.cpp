// Native dialogs for the page: message and ask, open and save.
//
// Every dialog is shown without a nested main loop: it answers from its
// response signal, so commands and events keep flowing while it is up.
// Under automation, VELMO_TEST_DIALOGS=FILE replaces the dialogs: the n-th
// dialog answers with the n-th line of FILE (one JSON value a line, read when
// the dialog opens; a missing line cancels), and appends what it would have
// shown, as one JSON line, to FILE.log.
#include <nlohmann/json.hpp>

#include <fstream>
#include <variant>

#include "shell_internal.h"

namespace velmo {
namespace {

using Json = nlohmann::json;

// The scripted answer of the next dialog, after logging what it would show:
// the value of its line (null past the end), or an error text.
std::variant<Json, std::string> scripted_answer(Shell& shell, const Json& shown) {
  const std::string& file = shell.options().test_dialogs;
  // The temporary stream is flushed and closed here, so a test can read the entry as soon as the
  // dialog is answered. Invalid UTF-8 is replaced, where dump would otherwise throw.
  std::ofstream(file + ".log", std::ios::app) << shown.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The counter lives in the shell, so the page's dialogs and show_save_dialog draw on the same
  // sequence of lines, in the order in which they open.
  std::size_t n = shell.next_scripted_dialog();
  bool have = n < lines.size();
  // With exceptions off, a malformed line gives a discarded value, which differs from the null of
  // a line past the end: the first is an error, the second a cancel.
  Json value = have ? Json::parse(lines[n], nullptr, false) : Json(nullptr);
  if (value.is_discarded()) return file + ": line " + std::to_string(n + 1) + " is not JSON";
  return value;
}

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// Keeps no state of its own. Bad arguments and scripted dialogs are answered before handle
// returns, real dialogs later from their response signal, which holds its own reference to the
// answer.
class DialogPlugin final : public ShellPlugin {
 public:
  std::string_view group() const override { return "dialog"; }

  // False leaves the call unanswered because the command is not one of ours. True means the call
  // was taken, even if its answer is an error.
  bool handle(Shell& shell, ShellCall& call) override {
    if (call.command != "message" && call.command != "open" && call.command != "save") return false;
    Json args = Json::parse(call.args, nullptr, false);
    if (args.is_discarded() || !args.is_object()) {
      call.answer->error("invalid args for dialog|" + call.command + ": expected a JSON object");
      return true;
    }
    if (!shell.options().test_dialogs.empty()) {
      scripted(shell, call, args);
    } else if (call.command == "message") {
      message(shell, call, args);
    } else {
      file_chooser(shell, call, args);
    }
    return true;
  }

 private:
  static void scripted(Shell& shell, ShellCall& call, const Json& args) {
    std::string kind = call.command == "message" ? text(args, "kind", "info") : "";
    Json shown = {{"dialog", call.command},
                  {"title", text(args, "title", "")},
                  {"kind", kind},
                  {"text", text(args, "message", "")},
                  {"options", args}};
    auto answer = scripted_answer(shell, shown);
    if (auto* error = std::get_if<std::string>(&answer)) return call.answer->error(std::move(*error));
    Json value = std::get<Json>(answer);
    // A message answers with a boolean, so a cancelled one becomes false. For open and save null
    // stays, as it is what a cancelled file chooser answers.
    if (call.command == "message" && value.is_null()) value = false;
    call.answer->json(value.dump());
  }

  // A missing key and a value of another type both give the fallback: {"title":5} reads as having
  // no title, where a direct get would throw.
  static std::string text(const Json& args, const char* key, const char* fallback) {
    auto it = args.find(key);
    return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
  }

  static void message(Shell& shell, ShellCall& call, const Json& args) {
    std::string kind = text(args, "kind", "info");
    // Any kind other than "warning" or "error" is shown as information.
    GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING : kind == "error" ? GTK_MESSAGE_ERROR : GTK_MESSAGE_INFO;
    bool ask = args.value("ask", false);
    // The page's message goes in as the argument of "%s", so a percent sign in it is shown and not
    // taken as a format. GTK adds no buttons, since the labels may come from the page.
    GtkWidget* dialog = gtk_message_dialog_new(shell.window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, GTK_BUTTONS_NONE, "%s", text(args, "message", "").c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), text(args, "title", "").c_str());
    std::string ok = text(args, "okLabel", "");
    std::string cancel = text(args, "cancelLabel", "");
    if (ask) {
      // The underscore in the default labels marks the keyboard mnemonic. Both labels can be
      // replaced, but the response codes stay fixed, and the handler looks only at those.
      gtk_dialog_add_button(GTK_DIALOG(dialog), cancel.empty() ? "_No" : cancel.c_str(), GTK_RESPONSE_CANCEL);
      gtk_dialog_add_button(GTK_DIALOG(dialog), ok.empty() ? "_Yes" : ok.c_str(), GTK_RESPONSE_OK);
    } else {
      gtk_dialog_add_button(GTK_DIALOG(dialog), ok.empty() ? "_OK" : ok.c_str(), GTK_RESPONSE_OK);
    }
    // Pressing Enter chooses OK, or Yes for a question.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    // The call is gone by the time the user responds, so the handler gets its own shared
    // reference. The closure's destroy notifier releases it, also when the dialog is destroyed
    // with its parent and no response arrives.
    auto* answer = new std::shared_ptr<Answer>(call.answer);
    // Closing the dialog with Escape or from the window manager gives another response code and so
    // answers false, even when OK is the only button.
    g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                            (*static_cast<std::shared_ptr<Answer>*>(data))->json(response == GTK_RESPONSE_OK ? "true" : "false");
                            gtk_widget_destroy(GTK_WIDGET(d));
                          }),
                          answer, [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Answer>*>(data); },
                          static_cast<GConnectFlags>(0));
    gtk_widget_show(dialog);
  }

  // Malformed input is skipped piece by piece: no array means no filters, and an entry that is not
  // an object, or an extension that is not a string, is passed over while the rest still count.
  static void add_filters(GtkFileChooser* chooser, const Json& args) {
    auto it = args.find("filters");
    if (it == args.end() || !it->is_array()) return;
    for (const Json& f : *it) {
      if (!f.is_object()) continue;
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, text(f, "name", "").c_str());
      if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
        for (const Json& e : *ext) {
          if (!e.is_string()) continue;
          // The extension "*" keeps this pattern and matches every file, including names without a
          // dot.
          std::string pattern = "*";
          if (e.get<std::string>() != "*") {
            // Extensions match in any case, as users name their files.
            pattern = "*.";
            // Each ASCII letter becomes a two-letter set and other characters stay as they are:
            // "mp3" gives "*.[mM][pP]3", which matches both song.mp3 and SONG.MP3.
            for (char c : e.get<std::string>()) {
              if (g_ascii_isalpha(c)) {
                pattern += '[';
                pattern += g_ascii_tolower(c);
                pattern += g_ascii_toupper(c);
                pattern += ']';
              } else {
                pattern += c;
              }
            }
          }
          gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
      }
      // The chooser takes over the new filter's floating reference, so it is not released here.
      gtk_file_chooser_add_filter(chooser, filter);
    }
  }

  static void file_chooser(Shell& shell, ShellCall& call, const Json& args) {
    bool save = call.command == "save";
    bool folders = args.value("directory", false);
    bool multiple = args.value("multiple", false);
    // Save wins over `directory`, which matters only for open.
    GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : folders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title = text(args, "title", "");
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title.c_str(), shell.window(), action, save ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    // GTK does not allow several selections in save mode, so `multiple` is ignored there.
    gtk_file_chooser_set_select_multiple(chooser, multiple && !save);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, args);
    std::string default_path = text(args, "defaultPath", "");
    if (!default_path.empty()) {
      // An existing directory is simply opened. Otherwise, a save of /home/u/a.txt starts in
      // /home/u with a.txt as the name, while an open preselects the file itself.
      if (g_file_test(default_path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, default_path.c_str());
      } else if (save) {
        char* dir = g_path_get_dirname(default_path.c_str());
        char* base = g_path_get_basename(default_path.c_str());
        // If the parent directory does not exist, the chooser keeps its own starting folder but
        // still gets the suggested name.
        if (g_file_test(dir, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir);
        gtk_file_chooser_set_current_name(chooser, base);
        g_free(dir);
        g_free(base);
      } else {
        gtk_file_chooser_set_filename(chooser, default_path.c_str());
      }
    }
    struct Pending {
      std::shared_ptr<Answer> answer;
      bool multiple;
    };
    // Holds the same `multiple && !save` as the chooser was given, so the shape of the answer
    // matches what the user could select.
    auto* pending = new Pending{call.answer, multiple && !save};
    g_signal_connect_data(native, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                            auto* p = static_cast<Pending*>(data);
                            // Stays null for every response but accept, which tells the page that
                            // the user cancelled.
                            Json result = nullptr;
                            if (response == GTK_RESPONSE_ACCEPT) {
                              GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                              Json list = Json::array();
                              for (GSList* n = names; n; n = n->next) {
                                // The JSON value copies the characters, so the name can be freed
                                // right after. The list's nodes are freed separately below.
                                list.push_back(static_cast<char*>(n->data));
                                g_free(n->data);
                              }
                              g_slist_free(names);
                              // The shape depends on the request, not on the number of files: one
                              // file /a gives ["/a"] with multiple and "/a" without.
                              if (p->multiple) {
                                result = list;
                              } else if (!list.empty()) {
                                result = list.front();
                              }
                            }
                            // File names need not be UTF-8. Invalid bytes are replaced in the
                            // answer, since dump would otherwise throw inside a GTK callback.
                            p->answer->json(result.dump(-1, ' ', false, Json::error_handler_t::replace));
                            // Native choosers belong to their creator and are not destroyed by a
                            // response. This gives up the reference from file_chooser, and the
                            // closure then frees Pending.
                            g_object_unref(d);
                          }),
                          pending, [](gpointer data, GClosure*) { delete static_cast<Pending*>(data); },
                          static_cast<GConnectFlags>(0));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  }

};

}  // namespace

// The save dialog for callers inside the shell. In both modes done runs from the main loop after
// this function has returned, with no path if the user cancelled.
void show_save_dialog(Shell& shell, const SaveDialogRequest& request, SaveDialogDone done) {
  if (!shell.options().test_dialogs.empty()) {
    Json options = {{"defaultName", request.suggested_name}};
    if (request.folder) options["folder"] = *request.folder;
    Json shown = {{"dialog", "save"}, {"title", ""}, {"kind", ""}, {"text", ""}, {"options", options}};
    auto answer = scripted_answer(shell, shown);
    const Json* value = std::get_if<Json>(&answer);
    std::optional<std::string> path;
    // The callback can report only a path or nothing, so a line that is not valid JSON or not a
    // string counts as a cancel here, unlike in the plugin, which answers with an error.
    if (value && value->is_string()) path = value->get<std::string>();
    // Answered later, as the chooser would be.
    post_to_main_loop([done = std::move(done), path = std::move(path)]() mutable { done(std::move(path)); });
    return;
  }
  GtkFileChooserNative* native = gtk_file_chooser_native_new(nullptr, shell.window(), GTK_FILE_CHOOSER_ACTION_SAVE,
                                                             "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (request.folder) gtk_file_chooser_set_current_folder(chooser, request.folder->c_str());
  gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
  // Moved to the heap because the response comes after this function returns. The closure's
  // notifier deletes it.
  auto* pending = new SaveDialogDone(std::move(done));
  g_signal_connect_data(native, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                          std::optional<std::string> path;
                          if (response == GTK_RESPONSE_ACCEPT) {
                            // GTK returns null when the choice has no local path, and path then
                            // stays empty as for a cancel.
                            if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
                              path = name;
                              g_free(name);
                            }
                          }
                          (*static_cast<SaveDialogDone*>(data))(std::move(path));
                          // Comes after the callback because the chooser is kept alive by the
                          // reference taken at its creation, which ends here.
                          g_object_unref(d);
                        }),
                        pending, [](gpointer data, GClosure*) { delete static_cast<SaveDialogDone*>(data); },
                        static_cast<GConnectFlags>(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

std::unique_ptr<ShellPlugin> dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace velmo
