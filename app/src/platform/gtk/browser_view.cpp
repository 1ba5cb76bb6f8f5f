// Child web views over the main one: the browser pane.
//
// The main view sits in a GtkOverlay; each child view is an overlay child
// that the overlay's "get-child-position" places from its last bounds. GTK 3
// allocates whole logical pixels, so positions are rounded (negative ones
// stay: the overlay clips) and sizes are at least 1.
//
// The children share one web context of their own, made when the first
// child is: own website data (under the data and cache folders' "browser"),
// neither app scheme, no automation, no script message handler. A page in
// the pane therefore reaches no command: there is no "ipc" scheme there to
// call, and the gate refuses every view but the main one anyway.
//
// Downloads are signalled on that context; each keeps the download handler
// of the view that started it, so one that finishes after the pane closed
// is still handled.
#include <algorithm>
#include <cmath>

#include "shell_internal.h"

namespace velmo {
namespace {

struct ChildView {
  std::string label;
  WebKitWebView* view = nullptr;  // owned by the overlay
  ViewBounds bounds;
  ChildViewHandlers handlers;
};

struct DownloadData {
  std::function<bool(DownloadEvent&)> handler;
  bool failed = false;
  bool cancelled = false;  // by our handler at the start: nothing to report
};

std::string request_uri(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

int whole(double v, int fallback) {
  if (!std::isfinite(v)) return fallback;
  return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

class GtkChildViews final : public ChildViews {
 public:
  explicit GtkChildViews(Shell& shell) : shell_(shell) {}
  ~GtkChildViews() override {
    // The window may outlive the platform by a little while it is torn down.
    if (overlay_) {
      g_signal_handlers_disconnect_by_data(overlay_, this);
      g_object_remove_weak_pointer(G_OBJECT(overlay_), reinterpret_cast<gpointer*>(&overlay_));
    }
    if (context_) g_object_unref(context_);
  }

  bool has_window(std::string_view window) const override { return window == "main" && shell_.window(); }
  bool exists(std::string_view label) const override { return find(label) != nullptr; }

  std::optional<std::string> create(std::string_view window, std::string_view label, const std::string& url,
                                    ViewBounds bounds, ChildViewHandlers handlers) override {
    if (!has_window(window)) return std::string(window) + ": no such window";
    if (exists(label)) return std::string(label) + ": a web view with this label exists";
    if (auto error = ensure_context()) return error;
    GtkOverlay* overlay = shell_.overlay();
    if (!overlay) return std::string("the main window has no place for a web view");
    if (!overlay_) {
      overlay_ = overlay;
      g_object_add_weak_pointer(G_OBJECT(overlay_), reinterpret_cast<gpointer*>(&overlay_));
      g_signal_connect(overlay, "get-child-position", G_CALLBACK(on_child_position), this);
    }
    auto child = std::make_unique<ChildView>();
    child->label = std::string(label);
    child->bounds = bounds;
    child->handlers = std::move(handlers);
    child->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, nullptr));
    g_signal_connect(child->view, "decide-policy", G_CALLBACK(on_decide_policy), child.get());
    g_signal_connect(child->view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(child->view, "notify::title", G_CALLBACK(on_title), child.get());
    gtk_overlay_add_overlay(overlay, GTK_WIDGET(child->view));
    gtk_widget_show(GTK_WIDGET(child->view));
    WebKitWebView* view = child->view;
    children_.push_back(std::move(child));
    webkit_web_view_load_uri(view, url.c_str());
    return std::nullopt;
  }

  std::optional<std::string> set_bounds(std::string_view label, ViewBounds bounds) override {
    ChildView* child = find(label);
    if (!child) return missing(label);
    child->bounds = bounds;
    gtk_widget_queue_resize(GTK_WIDGET(child->view));
    return std::nullopt;
  }
  std::optional<std::string> show(std::string_view label) override {
    ChildView* child = find(label);
    if (!child) return missing(label);
    gtk_widget_show(GTK_WIDGET(child->view));
    return std::nullopt;
  }
  std::optional<std::string> hide(std::string_view label) override {
    ChildView* child = find(label);
    if (!child) return missing(label);
    gtk_widget_hide(GTK_WIDGET(child->view));
    return std::nullopt;
  }
  std::optional<std::string> close(std::string_view label) override {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
      if ((*it)->label != label) continue;
      g_signal_handlers_disconnect_by_data((*it)->view, it->get());
      gtk_widget_destroy(GTK_WIDGET((*it)->view));
      children_.erase(it);
      return std::nullopt;
    }
    return missing(label);
  }
  std::optional<std::string> navigate(std::string_view label, const std::string& url) override {
    ChildView* child = find(label);
    if (!child) return missing(label);
    webkit_web_view_load_uri(child->view, url.c_str());
    return std::nullopt;
  }
  std::optional<std::string> evaluate(std::string_view label, const std::string& script) override {
    ChildView* child = find(label);
    if (!child) return missing(label);
    webkit_web_view_evaluate_javascript(child->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
    return std::nullopt;
  }

 private:
  static std::string missing(std::string_view label) { return std::string(label) + ": no such web view"; }

  ChildView* find(std::string_view label) const {
    for (const auto& child : children_)
      if (child->label == label) return child.get();
    return nullptr;
  }
  ChildView* find(GtkWidget* widget) const {
    for (const auto& child : children_)
      if (GTK_WIDGET(child->view) == widget) return child.get();
    return nullptr;
  }

  std::optional<std::string> ensure_context() {
    if (context_) return std::nullopt;
    auto folders = xdg_app_folders();
    if (auto* error = std::get_if<std::string>(&folders)) return *error;
    const AppFolders& f = std::get<AppFolders>(folders);
    std::string data_dir = f.data + "/browser";
    std::string cache_dir = f.cache + "/browser";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    g_signal_connect(context_, "download-started", G_CALLBACK(on_download_started), this);
    return std::nullopt;
  }

  static gboolean on_child_position(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer self) {
    ChildView* child = static_cast<GtkChildViews*>(self)->find(widget);
    if (!child) return FALSE;
    allocation->x = whole(child->bounds.x, 0);
    allocation->y = whole(child->bounds.y, 0);
    allocation->width = std::max(1, whole(child->bounds.width, 1));
    allocation->height = std::max(1, whole(child->bounds.height, 1));
    return TRUE;
  }

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    auto* child = static_cast<ChildView*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;  // responses: WebKit's own choice (show, or download what it cannot show)
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    std::string uri = request && webkit_uri_request_get_uri(request) ? webkit_uri_request_get_uri(request) : "";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      // Loading in the pane may replace the view's page: after the decision.
      if (child->handlers.new_window) child->handlers.new_window(uri);
      return TRUE;
    }
    if (child->handlers.navigation && child->handlers.navigation(uri)) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static void on_title(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* child = static_cast<ChildView*>(data);
    const char* title = webkit_web_view_get_title(view);
    if (child->handlers.title_changed) child->handlers.title_changed(title ? title : "");
  }

  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    ChildView* child = view ? static_cast<GtkChildViews*>(self)->find(GTK_WIDGET(view)) : nullptr;
    if (!child || !child->handlers.download) {
      webkit_download_cancel(download);
      return;
    }
    auto* data = new DownloadData{child->handlers.download};
    g_object_set_data_full(G_OBJECT(download), "velmo-download", data,
                           [](gpointer d) { delete static_cast<DownloadData*>(d); });
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), data);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), data);
  }

  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer d) {
    auto* data = static_cast<DownloadData*>(d);
    DownloadEvent event{DownloadEvent::Kind::Started, request_uri(download), suggested ? suggested : "",
                        std::nullopt, false};
    if (!data->handler(event)) {
      data->cancelled = true;
      webkit_download_cancel(download);
      return TRUE;
    }
    gchar* uri = g_filename_to_uri(event.destination.c_str(), nullptr, nullptr);
    if (!uri) {
      data->cancelled = true;
      webkit_download_cancel(download);
      return TRUE;
    }
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    return TRUE;
  }

  static void on_failed(WebKitDownload*, GError*, gpointer d) { static_cast<DownloadData*>(d)->failed = true; }

  static void on_finished(WebKitDownload* download, gpointer d) {
    auto* data = static_cast<DownloadData*>(d);
    if (data->cancelled) return;
    DownloadEvent event{DownloadEvent::Kind::Finished, request_uri(download), {}, std::nullopt, !data->failed};
    if (const char* destination = webkit_download_get_destination(download)) {
      if (gchar* path = g_filename_from_uri(destination, nullptr, nullptr)) {
        event.path = path;
        g_free(path);
      } else if (destination[0] == '/') {
        event.path = destination;
      }
    }
    data->handler(event);
  }

  Shell& shell_;
  WebKitWebContext* context_ = nullptr;
  GtkOverlay* overlay_ = nullptr;  // weak: set once our position handler is on it
  std::vector<std::unique_ptr<ChildView>> children_;
};

}  // namespace

std::unique_ptr<ChildViews> make_gtk_child_views(Shell& shell) { return std::make_unique<GtkChildViews>(shell); }

}  // namespace velmo
