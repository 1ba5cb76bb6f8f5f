// Downloads of the browser pane: held in the cache folder until the user
// picks their place.
//
//   started ──► held in {cache}/downloads/{pid}-{n}/{name}, entry in the table
//   finished ─► entry removed ─► failed: folder removed, "Download failed"
//                            └─► save dialog ─► moved | kept | cancelled
//
// The web view never asks where a download goes: each gets a folder of its
// own (an atomic counter names it, so names never clash and are never
// changed), and only a completed file is offered in the save dialog. The
// pending table (address → held file) is locked for one insertion or one
// removal at a time, never while a dialog is open. Each completed download
// has a detached thread that waits for the dialog's answer and then moves
// the file, so a copy across volumes never holds the window; one
// "browser-download" event {"message","error"} tells the page the outcome.
// A move that fails keeps the held file and its folder and names the path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/platform.h"

namespace velmo {

// The last component of a proposed path, without control characters;
// "download" when nothing usable is left.
std::string sanitize_download_name(std::string_view proposed);

// The handler the pane's view reports both kinds of download event to.
bool on_browser_download(Platform& platform, DownloadEvent& event);

// After the dialog: `choice` is the chosen path, or none when cancelled.
void save_browser_download(Platform& platform, const std::optional<std::string>& choice, const std::string& file,
                           bool held);

// Whether two paths name the same place, component by component, without
// touching the disk.
bool same_path(std::string_view a, std::string_view b);

// Renames a file; tests replace it to make moves fail (returns 0 or errno).
using RenameFn = int (*)(const char* from, const char* to);
void set_rename_for_testing(RenameFn rename);

}  // namespace velmo
