// Files dragged onto the web view from other programs, reported to the page
// as one event, "window-drag-drop", whose payload's `type` is "enter",
// "over", "drop" or "leave"; enter and drop carry the local paths, and all
// but leave the pointer position in physical pixels (logical × scale).
//
// Our handlers run before WebKit's own, and claim only drags from outside
// the application that offer text/uri-list, so a dropped file never makes
// the view navigate to it while drags inside the page stay WebKit's. GTK
// sends "drag-leave" before "drag-drop"; the leave is therefore held until
// the main loop is idle and dropped when a drop followed it.
#include <cstring>

#include "lib/json_out.h"
#include "shell_internal.h"

namespace velmo {
namespace {

struct DragState {
  Shell* shell;
  bool inside = false;     // an enter has been reported
  bool want_enter = false; // data was asked for to report the enter
  bool dropping = false;
  guint pending_leave = 0;
  int x = 0;
  int y = 0;
};

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool is_file_drag(GtkWidget* widget, GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context)) return false;  // a drag inside our own page
  return gtk_drag_dest_find_target(widget, context, nullptr) != GDK_NONE &&
         g_list_find(gdk_drag_context_list_targets(context), uri_list_atom()) != nullptr;
}

void emit(DragState& s, const char* type, const std::vector<std::string>* paths, bool position) {
  std::string payload;
  JsonWriter w(payload);
  w.begin_object().member("type", type);
  if (paths) {
    w.key("paths").begin_array();
    for (const auto& p : *paths) w.string(p);
    w.end_array();
  }
  if (position) {
    int scale = s.shell->view() ? gtk_widget_get_scale_factor(GTK_WIDGET(s.shell->view())) : 1;
    w.key("position").begin_object().key("x").i64(s.x * scale).key("y").i64(s.y * scale).end_object();
  }
  w.end_object();
  s.shell->emit_now(EVENT_DRAG_DROP, payload);
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  if (!is_file_drag(widget, context)) return FALSE;
  if (s.pending_leave) {
    g_source_remove(s.pending_leave);
    s.pending_leave = 0;
  }
  s.x = x;
  s.y = y;
  if (!s.inside && !s.want_enter) {
    s.want_enter = true;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  } else if (s.inside) {
    emit(s, "over", nullptr, true);
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  if (!s.inside && !s.want_enter) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  (void)context;
  if (s.pending_leave) g_source_remove(s.pending_leave);
  s.pending_leave = g_idle_add(
      [](gpointer data) -> gboolean {
        auto& s = *static_cast<DragState*>(data);
        s.pending_leave = 0;
        if (s.dropping) return G_SOURCE_REMOVE;
        bool was_inside = s.inside;
        s.inside = s.want_enter = false;
        if (was_inside) emit(s, "leave", nullptr, false);
        return G_SOURCE_REMOVE;
      },
      data);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  if (!is_file_drag(widget, context)) return FALSE;
  s.x = x;
  s.y = y;
  s.dropping = true;
  gtk_drag_get_data(widget, context, uri_list_atom(), time);
  return TRUE;
}

void on_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection, guint,
                 guint time, gpointer data) {
  auto& s = *static_cast<DragState*>(data);
  if (!s.want_enter && !s.dropping) return;
  if (gtk_selection_data_get_target(selection) != uri_list_atom()) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(selection, &length);
  std::vector<std::string> paths =
      paths_from_uri_list(bytes && length > 0 ? std::string_view(reinterpret_cast<const char*>(bytes), length) : "");
  if (s.dropping) {
    s.x = x;
    s.y = y;
    if (!s.inside) emit(s, "enter", &paths, true);
    emit(s, "drop", &paths, true);
    s.inside = s.want_enter = s.dropping = false;
    gtk_drag_finish(context, TRUE, FALSE, time);
  } else if (!s.inside) {
    s.inside = true;
    emit(s, "enter", &paths, true);
  }
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view list) {
  std::vector<std::string> paths;
  while (!list.empty()) {
    std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\0')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::string uri(line);
    if (char* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  return paths;
}

void connect_drag_drop(Shell& shell) {
  auto* state = new DragState{&shell};
  GtkWidget* view = GTK_WIDGET(shell.view());
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_received), state);
  g_object_set_data_full(G_OBJECT(view), "velmo-drag-state", state, [](gpointer data) {
    auto* s = static_cast<DragState*>(data);
    if (s->pending_leave) g_source_remove(s->pending_leave);
    delete s;
  });
}

}  // namespace velmo
