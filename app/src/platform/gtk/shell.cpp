/*
 * Runs the GTK application: the builder registers it, and either hands a document to an instance
 * already running or makes a Shell with its web context, view, window, plugins and menu. The
 * page's files and its calls come in through two URI schemes, and events go out through the
 * platform, which queues them on the main loop for emit_now. Late callbacks reach the Shell
 * through a shared pointer that its destructor clears. GTK and WebKit objects are used on the main
 * thread, and build() must succeed before the application runs.
 */
#include "shell.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "asset_resolve.h"
#include "lib/folder_search.h"
#include "lib/http_client.h"
#include "lib/json_out.h"
#include "lib/runtime.h"
#include "lib/trash.h"
#include "shell_internal.h"

namespace velmo {

// ---------------------------------------------------------------- platform

class GtkPlatform final : public Platform {
 public:
  // Shell's constructor makes this object while the Shell itself is still under construction, so
  // the reference is stored and not used yet.
  explicit GtkPlatform(Shell& shell) : shell_(shell), clipboard_(make_gtk_clipboard()) {}

  std::variant<AppFolders, std::string> app_folders() const override { return xdg_app_folders(); }
  const std::vector<std::string>& startup_args() const override { return shell_.options().args; }
  // The event name is copied because the caller's view may be gone when the job runs. The job
  // holds a weak handle, so an event still queued when the Shell goes is dropped instead of
  // reaching a dead object.
  void emit(std::string_view event, std::string json_payload) override {
    post_to_main_loop([handle = shell_.handle(), event = std::string(event), payload = std::move(json_payload)] {
      if (auto alive = handle.lock(); alive && *alive) (*alive)->emit_now(event, payload);
    });
  }
  // Whoever paces on `delivered` would wait for ever if it were lost, so it is called even when
  // the Shell has gone. The lambda is mutable because the callback is moved out of its capture.
  void emit_paced(std::string_view event, std::string json_payload, std::function<void()> delivered) override {
    post_to_main_loop([handle = shell_.handle(), event = std::string(event), payload = std::move(json_payload),
                       delivered = std::move(delivered)]() mutable {
      if (auto alive = handle.lock(); alive && *alive)
        (*alive)->emit_now(event, payload, std::move(delivered));
      else
        delivered();
    });
  }
  std::optional<std::string> move_to_trash(const std::string& path) override { return move_to_trash_with_gio(path); }
  Clipboard& clipboard() override { return *clipboard_; }
  void post_to_main(std::function<void()> fn) override { post_to_main_loop(std::move(fn)); }
  TaskRuntime& runtime() override { return TaskRuntime::process(); }
  Terminal& terminal() override { return *terminal_; }
  ChildViews& child_views() override {
    // Made at the first request and kept, so later calls get the same object.
    if (!views_) views_ = make_gtk_child_views(shell_);
    return *views_;
  }
  void save_dialog(SaveDialogRequest request, SaveDialogDone done) override {
    show_save_dialog(shell_, request, std::move(done));
  }
  // One window, one web context: the checker is the context's, whatever the
  // page's `lang` says.
  void set_spell_languages(const std::string&, const std::vector<std::string>& languages) override {
    WebKitWebContext* context = shell_.web_context();
    if (!context) return;
    // WebKit wants an array ended by null, so two languages make three entries. The pointers
    // borrow from `languages`, which outlives the call.
    std::vector<const char*> codes;
    codes.reserve(languages.size() + 1);
    for (const std::string& language : languages) codes.push_back(language.c_str());
    codes.push_back(nullptr);
    // An empty list switches the checker off and leaves the context's earlier languages as they
    // were.
    webkit_web_context_set_spell_checking_enabled(context, !languages.empty());
    if (!languages.empty()) webkit_web_context_set_spell_checking_languages(context, codes.data());
  }

  // The terminal is borrowed from the Shell's parts. Shell's constructor sets it right after
  // making the platform, since terminal() dereferences it unchecked.
  void set_terminal(Terminal* terminal) { terminal_ = terminal; }

 private:
  Shell& shell_;
  std::unique_ptr<Clipboard> clipboard_;
  std::unique_ptr<ChildViews> views_;
  Terminal* terminal_ = nullptr;
};

// May be called from another thread, as GLib lets sources be added from anywhere. The job lives on
// the heap until the source is removed, and the destroy function frees it whether or not it ran.
// Jobs share one priority, so they run in the order they were queued, and at default priority they
// do not wait behind redraws as ordinary idle work does.
void post_to_main_loop(std::function<void()> fn) {
  auto* job = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// ------------------------------------------------------------------- shell

namespace {

// Whether the machine has a GPU that GL can reach: a DRM render node.
// Without one, GL is Mesa's software rasteriser, and compositing the page
// through it costs the first frame about half a second and every later frame
// more than drawing it directly.
bool has_gpu_render_node() {
  // A missing or unreadable directory counts as no GPU. An entry such as renderD128 is a render
  // node, while card0 does not match.
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (!dir) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (g_str_has_prefix(name, "renderD")) {
      found = true;
      break;
    }
  }
  g_dir_close(dir);
  return found;
}

}  // namespace

// The scheme callbacks get this instead of the Shell because the web context can outlive it. The
// destructor clears `shell`, and the context frees the struct through the "velmo" registration.
struct Shell::SchemeData {
  Shell* shell;
};

namespace {

// Subtracts the start time from the time since boot. At 100 ticks a second, a start at tick 5000
// is 50000 ms; read at 50250 ms, the age is 250 ms. Returns -1 when the stat text cannot be parsed
// that far.
double process_age_ms() {
  // The kernel's start time of this process, in clock ticks since boot.
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The command name in parentheses may itself hold spaces or a ')', so the fields are counted
  // from the last one. Skipping two characters lands on field 3, and field 22 is the start time.
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long start_ticks = 0;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) start_ticks = std::stoull(field);
  }
  timespec now{};
  // The boot clock goes on counting during suspend, like the kernel's start time; the monotonic
  // clock would give a wrong age after a sleep.
  clock_gettime(CLOCK_BOOTTIME, &now);
  double now_ms = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
  return now_ms - start_ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Useful for differences alone, as its zero point has no meaning here.
double monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// VELMO_TRACE_TERMINAL=FILE: the main thread's share of the paced events
// (the hand-off to WebKit) and their round trips to the page, the totals so
// far appended to FILE whenever none is in flight, for the terminal
// benchmark's split.
struct PacedTrace {
  const char* file = std::getenv("VELMO_TRACE_TERMINAL");
  // Reads `file`, so it must stay declared after it. An unset or empty variable leaves tracing
  // off.
  bool on = file && *file;
  std::uint64_t events = 0;
  std::uint64_t in_flight = 0;
  double hand_off_ms = 0;
  double round_trip_ms = 0;

  // Each line holds the running totals, not the change since the last one, so the last line of a
  // run is its result. A file that cannot be opened is passed over in silence.
  void write() const {
    std::FILE* out = std::fopen(file, "a");
    if (!out) return;
    std::fprintf(out, "terminal trace: shell: %llu paced events, main thread hand-off %.0f ms, round trips %.0f ms\n",
                 static_cast<unsigned long long>(events), hand_off_ms, round_trip_ms);
    std::fclose(out);
  }
};
PacedTrace paced_trace;  // main thread only

// Carried through WebKit's asynchronous call as its user data; the completion callback deletes it.
struct PacedDelivery {
  std::function<void()> delivered;
  double sent_ms;
};

// A plain prefix test would also accept a longer host name that begins with the origin. So the
// origin must be the whole text or be followed by '/', '?' or '#'; followed by a letter or a digit
// it does not match.
bool origin_matches(std::string_view uri, std::string_view origin) {
  if (!uri.starts_with(origin)) return false;
  return uri.size() == origin.size() || uri[origin.size()] == '/' || uri[origin.size()] == '?' ||
         uri[origin.size()] == '#';
}

// Lives on the stack of Shell::build() for the length of the menu builder's call, so the builder
// must not keep a reference to it. The forwarder is returned as a copy and may be kept.
class SlotForMenu final : public MenuSlot {
 public:
  SlotForMenu(GtkWidget* box, GtkAccelGroup* accel, WebKitWebView* view,
              std::function<void(std::string_view)> forward)
      : box_(box), accel_(accel), view_(view), forward_(std::move(forward)) {}
  void set_menu_bar(void* widget) override {
    GtkWidget* bar = static_cast<GtkWidget*>(widget);
    // Packed without expanding, so the bar takes its own height and the page gets the rest.
    gtk_box_pack_start(GTK_BOX(box_), bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
  }
  void* accel_group() override { return accel_; }
  void* web_view() override { return view_; }
  std::function<void(std::string_view)> menu_event_forwarder() override { return forward_; }

 private:
  GtkWidget* box_;
  GtkAccelGroup* accel_;
  WebKitWebView* view_;
  std::function<void(std::string_view)> forward_;
};

}  // namespace

// Creates no window or web view; build() does that and can report a failure. The constructing
// thread is taken as the main thread, and `alive_` holds the pointer that queued callbacks check.
Shell::Shell(GtkApplication* app, AppContext context, ShellOptions options, ShellBuilder::Parts parts)
    : app_(app),
      context_(std::move(context)),
      options_(std::move(options)),
      parts_(std::move(parts)),
      platform_(std::make_unique<GtkPlatform>(*this)),
      alive_(std::make_shared<Shell*>(this)),
      main_thread_(std::this_thread::get_id()) {
  // A default terminal stands in when the builder was given none, so the platform's pointer is set
  // in either case.
  if (!parts_.terminal) parts_.terminal = std::make_unique<Terminal>();
  platform_->set_terminal(parts_.terminal.get());
}

// The shared pointer is cleared first, so jobs still queued find no Shell. Signal handlers are
// disconnected before the window is destroyed, as they would otherwise run on a half-destroyed
// object. The context goes last, after the view that uses it. If the user has already closed the
// window, on_window_destroyed has cleared `window_` and that block is skipped.
Shell::~Shell() {
  *alive_ = nullptr;
  if (scheme_data_) scheme_data_->shell = nullptr;
  if (window_) {
    GtkWidget* window = GTK_WIDGET(window_);
    g_signal_handlers_disconnect_by_data(window, this);
    if (view_) g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(window);
  }
  if (web_context_) {
    g_signal_handlers_disconnect_by_data(web_context_, this);
    g_object_unref(web_context_);
  }
}

Platform& Shell::platform() { return *platform_; }

// The check disappears in a build with NDEBUG, so callers must keep to the main thread themselves.
void Shell::assert_main_thread() const {
  assert(std::this_thread::get_id() == main_thread_ && "GTK and WebKit objects live on the main thread");
}

// Returns the text of the first failure, or nothing on success. The order matters: the schemes
// must be registered before the view loads a page, and the window must exist before plugins and
// the menu use it. After a failure the object is half built and must be destroyed; the destructor
// copes with parts that were not made.
std::optional<std::string> Shell::build() {
  assert_main_thread();
  if (options_.trace_startup) std::printf("startup: build %.1f ms\n", process_age_ms());
  auto folders = xdg_app_folders();
  if (auto* error = std::get_if<std::string>(&folders)) return "application folders: " + *error;
  const AppFolders& f = std::get<AppFolders>(folders);
  const WindowSettings& settings = context_.main_window();

  // Website data (the page's local storage) under our own data folder.
  std::string data_dir = f.data + "/webkit";
  std::string cache_dir = f.cache + "/webkit";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  web_context_ = webkit_web_context_new_with_website_data_manager(data);
  // The context holds its own reference to the data manager, so ours can go at once.
  g_object_unref(data);

  scheme_data_ = new SchemeData{this};
  webkit_web_context_register_uri_scheme(
      web_context_, "velmo",
      [](WebKitURISchemeRequest* request, gpointer data) {
        // A request can arrive after the Shell has gone. It is still finished, with an error, so
        // that the page is not left waiting.
        Shell* shell = static_cast<SchemeData*>(data)->shell;
        if (shell) return shell->handle_asset(request);
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the shell has gone");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
      },
      scheme_data_, [](gpointer data) { delete static_cast<SchemeData*>(data); });
  // The ipc handler shares the same data, owned by the first registration.
  webkit_web_context_register_uri_scheme(
      web_context_, "ipc",
      [](WebKitURISchemeRequest* request, gpointer data) {
        Shell* shell = static_cast<SchemeData*>(data)->shell;
        if (shell) return shell->handle_ipc(request);
        // The length counts the 18 characters of the message and its two JSON quotes.
        // finish_request takes over the bytes.
        finish_request(request, 503, "application/json", g_bytes_new_static("\"the shell has gone\"", 20));
      },
      scheme_data_, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, "velmo");
  // The page and its calls use different schemes, so the calls are cross-origin requests; without
  // this WebKit would refuse them.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");

  if (options_.automation) {
    // The end-to-end tests' own https peer, trusted for this run only.
    if (const char* ca = std::getenv("VELMO_TEST_CA_FILE"); ca && *ca) set_test_ca_file(ca);
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }

  WebKitSettings* view_settings = webkit_settings_new();
  // Under automation the default stays: WebKit's screenshot of a view drawn
  // without compositing never answers once GTK's settings have changed (the
  // view itself goes on painting).
  if (!options_.automation && !has_gpu_render_node()) {
    webkit_settings_set_hardware_acceleration_policy(view_settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
#ifndef NDEBUG
  webkit_settings_set_enable_developer_extras(view_settings, TRUE);
#endif
  if (options_.automation) webkit_settings_set_enable_write_console_messages_to_stdout(view_settings, TRUE);
  // The context and the automation flag can be set only while the object is constructed, hence
  // g_object_new. The new view has a floating reference, which the overlay takes over below, so
  // `view_` is a borrowed pointer that ends with the window.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "settings", view_settings,
                                       "is-controlled-by-automation", options_.automation ? TRUE : FALSE, nullptr));
  g_object_unref(view_settings);
  // The web process starts with the load: begin it before the window is
  // made, so the two overlap.
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
#ifdef VELMO_DEV_SERVER
  webkit_web_view_load_uri(view_, context_.settings.dev_server.url().c_str());
#else
  std::string url = std::string(APP_ORIGIN) + "/" + settings.url;
  webkit_web_view_load_uri(view_, url.c_str());
#endif

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window_ = GTK_WINDOW(window);
  // The application keeps running while it has a window, so this is also what ends it when the
  // window goes. `app_` may be null for a shell made without an application.
  if (app_) gtk_application_add_window(app_, window_);
  gtk_window_set_title(window_, settings.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(settings.width), static_cast<int>(settings.height));
  GdkGeometry hints{};
  int hint_mask = 0;
  // One side may be limited alone. A missing minimum becomes 0 and a missing maximum G_MAXSHORT,
  // so a maximum width of 800 by itself leaves the height at 32767.
  if (settings.min_width || settings.min_height) {
    hints.min_width = static_cast<int>(settings.min_width.value_or(0));
    hints.min_height = static_cast<int>(settings.min_height.value_or(0));
    hint_mask |= GDK_HINT_MIN_SIZE;
  }
  if (settings.max_width || settings.max_height) {
    hints.max_width = static_cast<int>(settings.max_width.value_or(G_MAXSHORT));
    hints.max_height = static_cast<int>(settings.max_height.value_or(G_MAXSHORT));
    hint_mask |= GDK_HINT_MAX_SIZE;
  }
  if (hint_mask) gtk_window_set_geometry_hints(window_, nullptr, &hints, static_cast<GdkWindowHints>(hint_mask));
  gtk_window_set_resizable(window_, settings.resizable);
  gtk_window_set_decorated(window_, settings.decorations);
  gtk_window_set_deletable(window_, settings.closable);
  // The bytes are borrowed, not copied, so `context_` must keep the icon unchanged. The data must
  // hold ICON_SIZE rows of ICON_SIZE pixels, four bytes each.
  GBytes* icon_bytes = g_bytes_new_static(context_.icon_rgba.data(), context_.icon_rgba.size());
  GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(icon_bytes, GDK_COLORSPACE_RGB, TRUE, 8, ICON_SIZE, ICON_SIZE,
                                              ICON_SIZE * 4);
  g_bytes_unref(icon_bytes);
  gtk_window_set_icon(window_, icon);
  g_object_unref(icon);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  menu_slot_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  // The empty menu slot is packed first, so a bar added to it later sits above the page.
  gtk_box_pack_start(GTK_BOX(box), menu_slot_, FALSE, FALSE, 0);
  overlay_ = GTK_OVERLAY(gtk_overlay_new());
  gtk_container_add(GTK_CONTAINER(overlay_), GTK_WIDGET(view_));
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(overlay_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);

  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), this);
  // The view asks to close (an automation session ending): the window goes.
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     // Destroying skips the delete-event, so the page is not asked and cannot hold
                     // the close back.
                     static_cast<Shell*>(self)->destroy_window();
                   }),
                   this);
  if (settings.drag_drop_enabled) connect_drag_drop(*this);

  // Plugins start in the order they were added, with the window and view in place but before the
  // menu and before anything is shown. The first failure ends the build, so later plugins are not
  // started.
  for (auto& plugin : parts_.plugins) {
    if (auto error = plugin->init(*this)) return std::string(plugin->group()) + " plugin: " + *error;
  }
  if (parts_.menu_builder) {
    GtkAccelGroup* accel = gtk_accel_group_new();
    gtk_window_add_accel_group(window_, accel);
    // The window keeps its own reference, so the pointer stays valid for the menu builder below.
    g_object_unref(accel);
    // Menu items may keep this callback, so it holds the weak handle and not `this`: a choice made
    // after the Shell has gone does nothing.
    auto forward = [handle = handle()](std::string_view id) {
      auto alive = handle.lock();
      if (!alive || !*alive) return;
      Shell& shell = **alive;
      if (shell.parts_.menu_event_handler) shell.parts_.menu_event_handler(shell.platform(), id);
    };
    SlotForMenu slot(menu_slot_, accel, view_, std::move(forward));
    if (auto error = parts_.menu_builder(*platform_, slot)) return "application menu: " + *error;
  }

  // Comes after the menu so that the bar appears together with the window. A window set to be
  // invisible stays hidden until something presents it.
  if (settings.visible) {
    gtk_widget_show_all(window);
    if (settings.focus) gtk_window_present(window_);
  }
  // Kept so that set_theme("none") can return to the user's own setting after "dark" or "light"
  // has overwritten it.
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark_at_start_, nullptr);
  return std::nullopt;
}

// Both the view and its present address must match: another view showing the same page is refused,
// and so is the main view once it has gone elsewhere. A view that has loaded nothing has no
// address and is refused too.
bool Shell::is_own_page(WebKitWebView* view) const {
  if (!view || view != view_) return false;
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri) return false;
  if (origin_matches(uri, APP_ORIGIN)) return true;
#ifdef VELMO_DEV_SERVER
  if (origin_matches(uri, context_.settings.dev_server.origin())) return true;
#endif
  return false;
}

// Takes a bare origin and compares it whole, unlike is_own_page, which accepts a path after it.
bool Shell::is_own_origin(std::string_view origin) const {
  if (origin == APP_ORIGIN) return true;
#ifdef VELMO_DEV_SERVER
  if (origin == context_.settings.dev_server.origin()) return true;
#endif
  return false;
}

bool Shell::has_listener(std::string_view event) const {
  auto it = listeners_.find(event);
  return it != listeners_.end() && it->second > 0;
}

// Listeners are counted per event: with two, the first removal leaves one and events still go out;
// the second erases the entry. Removing an unknown event does nothing.
void Shell::remove_listener(const std::string& event) {
  auto it = listeners_.find(event);
  if (it != listeners_.end() && --it->second <= 0) listeners_.erase(it);
}

// Sends one event to the page at once. With `delivered` set, each way out calls it, whether the
// event was dropped, failed or was handled, because the sender may hold back its next output until
// then.
void Shell::emit_now(std::string_view event, const std::string& json_payload, std::function<void()> delivered) {
  assert_main_thread();
  if (!view_ || !has_listener(event)) {  // nobody listens yet: the event is lost
    if (delivered) delivered();
    return;
  }
  if (!delivered) {
    // The name is escaped as a JSON string but the payload goes in as it is, so it must already be
    // valid JSON. For "menu" and "source" the call ends in ("menu","source"). The leading test
    // makes the script harmless on a page that has not defined the function yet.
    std::string script = "window.__velmo_event&&window.__velmo_event(";
    json_append_string(script, event);
    script += ',';
    script += json_payload;
    script += ')';
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return;
  }
  // A paced event is delivered once the page has done with it: the page's
  // handlers may answer a promise (the terminal's, once its emulator has
  // taken the bytes), and the async call waits for it. The body is the same
  // text for every event and the payload an argument: a body carrying the
  // payload would be a new script to parse and compile each time, and the
  // web process kept their code and sources far beyond the event (a flood
  // of output grew it by hundreds of MB).
  static constexpr char BODY[] =
      "return window.__velmo_event_paced&&window.__velmo_event_paced(e,JSON.parse(p))";
  double began = paced_trace.on ? monotonic_ms() : 0;
  // A GVariant string must be UTF-8; JSON text that is not cannot be sent.
  if (!g_utf8_validate(json_payload.data(), static_cast<gssize>(json_payload.size()), nullptr)) {
    delivered();
    return;
  }
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  // The dictionary's keys become the parameter names inside BODY, so "e" and "p" must match the
  // names used there.
  g_variant_builder_add(&arguments, "{sv}", "e", g_variant_new_string(std::string(event).c_str()));
  g_variant_builder_add(&arguments, "{sv}", "p", g_variant_new_string(json_payload.c_str()));
  auto* done = new PacedDelivery{std::move(delivered), began};
  webkit_web_view_call_async_javascript_function(
      view_, BODY, -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        // Runs later from the main loop. An error, such as a page handler that throws, is freed
        // and otherwise treated like success: the event counts as delivered. The struct is deleted
        // after the callback because it owns it.
        auto* done = static_cast<PacedDelivery*>(data);
        GError* error = nullptr;
        if (JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
          g_object_unref(value);
        if (error) g_error_free(error);
        if (paced_trace.on) {
          paced_trace.round_trip_ms += monotonic_ms() - done->sent_ms;
          if (--paced_trace.in_flight == 0) paced_trace.write();
        }
        done->delivered();
        delete done;
      },
      done);
  // Counting after the call is in time, since the completion cannot run before control is back in
  // the main loop. The hand-off time covers checking the text, building the arguments and making
  // the call.
  if (paced_trace.on) {
    ++paced_trace.events;
    ++paced_trace.in_flight;
    paced_trace.hand_off_ms += monotonic_ms() - began;
  }
}

void Shell::present() {
  if (window_) gtk_window_present(window_);
}

// One event goes out for each path, in the order given, and then the window comes to the front. An
// empty list just does the latter. Paths sent while the page has no listener are lost, as in
// emit_now.
void Shell::open_files(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) emit_now(EVENT_OPEN_FILE, json_string(path));
  present();
}

// Takes the same way as the user's close button, through on_delete, so the page may hold it back.
void Shell::close_window() {
  if (window_) gtk_window_close(window_);
}

// Closes without asking. on_window_destroyed then clears the pointers, so a second call does
// nothing.
void Shell::destroy_window() {
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

// Changes a GTK setting shared by the whole process. An unknown name returns an error before
// anything is changed.
std::optional<std::string> Shell::set_theme(std::string_view theme) {
  gboolean dark;
  if (theme == "dark") {
    dark = TRUE;
  } else if (theme == "light") {
    dark = FALSE;
  } else if (theme == "none") {
    dark = prefer_dark_at_start_;
  } else {
    return "invalid theme: " + std::string(theme);
  }
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
  return std::nullopt;
}

// FALSE lets GTK go on and destroy the window; TRUE keeps it open while the page decides. A page
// that has not subscribed therefore cannot block closing.
gboolean Shell::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  Shell* self = static_cast<Shell*>(data);
  // With a page subscriber the page decides: it destroys the window itself
  // once its own handlers let the close go on.
  if (!self->has_listener(EVENT_CLOSE_REQUESTED)) return FALSE;
  self->emit_now(EVENT_CLOSE_REQUESTED, "null");
  return TRUE;
}

void Shell::on_active(GObject* window, GParamSpec*, gpointer data) {
  Shell* self = static_cast<Shell*>(data);
  std::string payload;
  JsonWriter(payload).begin_object().member_bool("focused", gtk_window_is_active(GTK_WINDOW(window))).end_object();
  self->emit_now(EVENT_FOCUS, payload);
}

// The window takes the view with it, so both pointers are cleared. After that present,
// close_window, destroy_window and emit_now do nothing, and the destructor does not destroy the
// window twice.
void Shell::on_window_destroyed(GtkWidget*, gpointer data) {
  Shell* self = static_cast<Shell*>(data);
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->listeners_.clear();
}

void Shell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  Shell* self = static_cast<Shell*>(data);
  // A new document starts without listeners; the old page's are gone.
  if (event == WEBKIT_LOAD_COMMITTED) self->listeners_.clear();
  // The stages before the first frame tell the web process's start apart
  // from the page's own loading.
  if (self->options_.trace_startup && !self->traced_) {
    // Indexed by WebKit's load event, so the names must keep the order of that enumeration, from
    // started to finished.
    static const char* const names[] = {"load started", "load redirected", "load committed", "load finished"};
    std::printf("startup: %s %.1f ms\n", names[event], process_age_ms());
    std::fflush(stdout);
  }
  if (event == WEBKIT_LOAD_FINISHED && self->options_.trace_startup && !self->traced_) {
    // Set before the wait for the frame, so a reload is not traced again.
    self->traced_ = true;
    self->trace_first_frame();
  }
}

// The first frame the page paints after its load: one animation frame and a
// task later, the compositor has the content.
void Shell::trace_first_frame() {
  static const char body[] = "await new Promise(r => requestAnimationFrame(() => setTimeout(r, 0))); return 1;";
  webkit_web_view_call_async_javascript_function(
      view_, body, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer) {
        // Touches no Shell, so it may run after the Shell has gone. The line is printed even when
        // the script failed, and then marks the failure's time.
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value) g_object_unref(value);
        if (error) g_error_free(error);
        std::printf("startup: first frame %.1f ms\n", process_age_ms());
        std::fflush(stdout);
      },
      nullptr);
}

void Shell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "velmo");
  webkit_application_info_set_version(info, 0, 6, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // `data` is still the Shell, passed on so that the session can be given its view.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

// A session asking for a view gets the application's main one, not a new window, so tests drive
// the real page.
WebKitWebView* Shell::on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view_;
}

// Answers a page request from the built-in assets. A missing path is looked up as an empty one,
// and an asset that cannot be resolved finishes the request with a not-found error.
void Shell::handle_asset(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const SecuritySettings& security = context_.settings.security;
#ifdef VELMO_DEV_SERVER
  const std::string& policy = security.dev_policy;
#else
  const std::string& policy = security.policy;
#endif
  auto result = resolve_asset(context_.assets, path ? path : "", policy);
  if (auto* error = std::get_if<std::string>(&result)) {
    GError* gerror = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, error->c_str());
    webkit_uri_scheme_request_finish_error(request, gerror);
    g_error_free(gerror);
    return;
  }
  AssetResponse& response = std::get<AssetResponse>(result);
  // The body moves to the heap because WebKit reads it after this function has returned. The bytes
  // point into the vector without copying, and their free function deletes it when the last
  // reference goes.
  auto* body = new std::vector<std::uint8_t>(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, body);
  std::vector<std::pair<std::string, std::string>> headers;
  if (response.content_security_policy) headers.emplace_back("Content-Security-Policy", *response.content_security_policy);
  finish_request(request, 200, response.content_type.c_str(), bytes, headers);
}

// Takes over the caller's reference to `body`; the stream keeps its own for as long as WebKit
// reads. The size is taken before the reference is dropped.
void finish_request(WebKitURISchemeRequest* request, guint status, const char* content_type, GBytes* body,
                    const std::vector<std::pair<std::string, std::string>>& headers) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type);
  // The header list replaces the response's own, type included.
  SoupMessageHeaders* soup = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(soup, "Content-Type", content_type);
  for (const auto& [name, value] : headers) soup_message_headers_append(soup, name.c_str(), value.c_str());
  // The response takes ownership of the header list, so it is not freed below.
  webkit_uri_scheme_response_set_http_headers(response, soup);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

// ------------------------------------------------------------- the builder

ShellOptions shell_options_from(int argc, char** argv) {
  // The program name is kept apart from the arguments. "--automation" also stays in `args`, so
  // code reading the startup arguments sees it too.
  ShellOptions options;
  options.program = argc > 0 ? argv[0] : "velmo";
  for (int i = 1; i < argc; ++i) {
    options.args.emplace_back(argv[i]);
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  }
  // Comes after the loop because it depends on the automation flag: without that flag the variable
  // has no effect.
  if (const char* dialogs = std::getenv("VELMO_TEST_DIALOGS"); dialogs && options.automation) {
    options.test_dialogs = dialogs;
  }
  const char* trace = std::getenv("VELMO_TRACE_STARTUP");
  options.trace_startup = trace && std::strcmp(trace, "1") == 0;
  return options;
}

ShellBuilder::ShellBuilder() : parts_(std::make_unique<Parts>()) {}
ShellBuilder::~ShellBuilder() = default;

// The order of these calls is the order in which Shell::build starts the plugins.
ShellBuilder& ShellBuilder::plugin(std::unique_ptr<ShellPlugin> plugin) {
  parts_->plugins.push_back(std::move(plugin));
  return *this;
}
ShellBuilder& ShellBuilder::manage(std::unique_ptr<Terminal> terminal) {
  parts_->terminal = std::move(terminal);
  return *this;
}
ShellBuilder& ShellBuilder::menu_builder(MenuBuilder builder) {
  parts_->menu_builder = std::move(builder);
  return *this;
}
ShellBuilder& ShellBuilder::menu_event_handler(MenuEventHandler handler) {
  parts_->menu_event_handler = std::move(handler);
  return *this;
}
ShellBuilder& ShellBuilder::command_handler(CommandHandler handler) {
  parts_->command_handler = std::move(handler);
  return *this;
}

namespace {

// The first argument naming an existing Markdown file, made absolute: what a
// second start hands to the running instance.
std::optional<std::string> markdown_argument(const std::vector<std::string>& args) {
  // Directories and names that do not exist are passed over, and the search goes on. The path is
  // made absolute because the running instance may have another working directory, where notes.md
  // would mean a different file.
  for (const std::string& arg : args) {
    struct stat st{};
    if (!is_markdown_file(arg) || stat(arg.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    GFile* file = g_file_new_for_commandline_arg(arg.c_str());
    char* path = g_file_get_path(file);
    g_object_unref(file);
    if (!path) continue;
    std::string absolute = path;
    g_free(path);
    return absolute;
  }
  return std::nullopt;
}

class PrimaryApp final : public ShellApp {
 public:
  // Takes over the caller's reference to the application. Both signals also come from later
  // starts: "activate" brings the window forward and "open" passes on the files, leaving out those
  // without a local path.
  PrimaryApp(GtkApplication* app, std::unique_ptr<Shell> shell) : app_(app), shell_(std::move(shell)) {
    g_signal_connect(app_, "activate", G_CALLBACK(+[](GApplication*, gpointer self) {
                       static_cast<PrimaryApp*>(self)->shell_->present();
                     }),
                     this);
    g_signal_connect(app_, "open", G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, gpointer self) {
                       std::vector<std::string> paths;
                       for (gint i = 0; i < count; ++i) {
                         if (char* path = g_file_get_path(files[i])) {
                           paths.emplace_back(path);
                           g_free(path);
                         }
                       }
                       static_cast<PrimaryApp*>(self)->shell_->open_files(paths);
                     }),
                     this);
  }
  // Handlers go first, so no signal reaches a Shell being destroyed. The Shell goes before the
  // application its window was added to.
  ~PrimaryApp() override {
    g_signal_handlers_disconnect_by_data(app_, this);
    shell_.reset();
    g_object_unref(app_);
  }
  int run() override {
    // GTK gets the program name alone. With file names in it, "open" would fire before the page
    // listens and the events would be lost; the page can reach them through the platform's
    // startup_args.
    char* argv[] = {const_cast<char*>(shell_->options().program.c_str()), nullptr};
    return g_application_run(G_APPLICATION(app_), 1, argv);
  }
  Shell* shell() override { return shell_.get(); }

 private:
  GtkApplication* app_;
  std::unique_ptr<Shell> shell_;
};

// A second start: the running instance opens the document (or comes to the
// front), and this process leaves without a window.
class HandOverApp final : public ShellApp {
 public:
  // Takes over the caller's reference to the application, which the destructor drops.
  HandOverApp(GtkApplication* app, std::string program, std::optional<std::string> document)
      : app_(app), program_(std::move(program)), document_(std::move(document)) {}
  ~HandOverApp() override { g_object_unref(app_); }
  int run() override {
    // The pointers lead into this object's own strings, which outlast the run. The closing null is
    // not counted: with a document the vector holds three entries and the count is 2.
    std::vector<char*> argv{program_.data()};
    if (document_) argv.push_back(document_->data());
    argv.push_back(nullptr);
    return g_application_run(G_APPLICATION(app_), static_cast<int>(argv.size() - 1), argv.data());
  }
  Shell* shell() override { return nullptr; }

 private:
  GtkApplication* app_;
  std::string program_;
  std::optional<std::string> document_;
};

}  // namespace

// Returns the application to run or the text of what failed. Each early return after registration
// settles who drops the application's reference: this function on failure, the returned object
// otherwise.
std::variant<std::unique_ptr<ShellApp>, std::string> ShellBuilder::build(AppContext context, ShellOptions options) {
  if (!parts_->command_handler) return std::string("no command handler");
  // The window's class ("velmo", "Velmo") matches the desktop file.
  g_set_prgname(context.settings.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) return std::string("cannot open the display");
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_OPEN |
                                              (options.single_instance ? 0 : G_APPLICATION_NON_UNIQUE));
  GtkApplication* app = gtk_application_new(context.settings.identifier.c_str(), flags);
  GError* error = nullptr;
  // Registering here, before run(), tells whether another instance is already running, so a second
  // start does not pay for a web view it will not use. With the non-unique flag this instance is
  // not remote.
  if (!g_application_register(G_APPLICATION(app), nullptr, &error)) {
    std::string message = std::string("cannot register the application: ") + error->message;
    g_error_free(error);
    g_object_unref(app);
    return message;
  }
  if (g_application_get_is_remote(G_APPLICATION(app))) {
    return std::unique_ptr<ShellApp>(
        std::make_unique<HandOverApp>(app, options.program, markdown_argument(options.args)));
  }
  // The parts are moved into the Shell and a new empty set takes their place, so the builder's
  // setters still have something to write to.
  auto shell = std::make_unique<Shell>(app, std::move(context), std::move(options), std::move(*parts_));
  parts_ = std::make_unique<Parts>();
  if (auto failure = shell->build()) {
    // The Shell is destroyed before the application is released, the same order as in PrimaryApp's
    // destructor.
    shell.reset();
    g_object_unref(app);
    return *failure;
  }
  return std::unique_ptr<ShellApp>(std::make_unique<PrimaryApp>(app, std::move(shell)));
}

void* main_window_for_testing(Shell& shell) { return shell.window(); }
void* web_view_for_testing(Shell& shell) { return shell.view(); }
void* web_context_for_testing(Shell& shell) { return shell.web_context(); }
Platform& platform_for_testing(Shell& shell) { return shell.platform(); }

}  // namespace velmo
