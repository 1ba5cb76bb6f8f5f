import { beforeEach, describe, expect, it, vi } from "vitest";

// Every module that start-up calls, replaced by spies that write one line
// per call into the log.
const { log, spies, hold } = vi.hoisted(() => {
  const log = [];
  const hold = { menu: null, recovery: null, initial: null };
  const named = {
    listen: (event) => `listen ${event}`,
    invoke: (name) => `invoke ${name}`,
    read_pref: (key) => `read_pref ${key}`,
    set_theme: (name) => `set_theme ${name}`,
    set_spellcheck_mode: (mode) => `set_spellcheck_mode ${mode}`,
    open_document: (path, other) => `open_document ${path} ${other}`,
  };
  const answers = {
    listen: () => new Promise((resolve) => (hold.menu = resolve)),
    recover_session: () => new Promise((resolve) => (hold.recovery = resolve)),
    invoke: () => Promise.resolve(hold.initial),
    read_pref: () => "night",
    restored_spellcheck_mode: () => "it",
    create_pane: async () => ({ editorEl: "editor element" }),
    on_drag_drop: async () => {},
    on_close_requested: async () => {},
    open_document: async () => {},
    reopen_last_folder: async () => {},
    init_http_panel: async () => {},
  };
  const spies = (...names) =>
    Object.fromEntries(
      names.map((name) => [
        name,
        (...args) => {
          log.push(named[name] ? named[name](...args) : name);
          return answers[name]?.(...args);
        },
      ]),
    );
  return { log, spies, hold };
});

vi.mock("../editor/images.js", () => spies("restore_remote_images"));
vi.mock("../editor/find.js", () => spies("create_find_bar"));
vi.mock("../editor/spell.js", () => spies("apply_spellcheck", "restored_spellcheck_mode", "set_spellcheck_mode"));
vi.mock("../sidebar/outline.js", () => spies("set_outline_root"));
vi.mock("../sidebar/tree.js", () => spies("init_sidebar", "reopen_last_folder"));
vi.mock("../tools/http.js", () => spies("init_http_panel", "set_document_path_getter"));
vi.mock("../tools/terminal.js", () => spies("restart_terminal_in", "set_terminal_folder_provider"));
vi.mock("./actions.js", () =>
  spies("handle_close_request", "handle_drop", "install_toolbar", "refresh_toolbar", "run_action", "terminal_start_folder"),
);
vi.mock("./documents.js", () =>
  spies("before_delete", "close_deleted_documents", "open_document", "restore_autosave", "watch_external_changes"),
);
vi.mock("./palette.js", () => spies("create_palette"));
vi.mock("./panes.js", () => spies("active_pane", "create_pane", "init_panes", "refresh_titles", "set_find_bar", "show_first_pane"));
vi.mock("../shell/services.js", () => spies("invoke", "listen", "on_close_requested", "on_drag_drop", "read_pref", "show_error"));
vi.mock("./session.js", () => spies("recover_session"));
vi.mock("./status.js", () => spies("fill_status_version", "refresh_status", "schedule_status"));
vi.mock("./themes.js", () => spies("install_theme_picker", "set_theme"));
vi.mock("./update.js", () => spies("check_for_update"));
vi.mock("./zoom.js", () => spies("install_zoom_handlers", "restore_zoom"));

const { start } = await import("./start.js");

const LOADING = [
  "init_panes",
  "fill_status_version",
  "init_sidebar",
  "set_terminal_folder_provider",
  "set_document_path_getter",
  "init_http_panel",
  "check_for_update",
];

const STEPS = [
  ["listen menu"],
  ["create_palette", "install_toolbar", "install_theme_picker"],
  ["restore_zoom"],
  ["on_drag_drop", "install_zoom_handlers", "on_close_requested", "watch_external_changes"],
  ["read_pref theme", "set_theme night"],
  ["restore_autosave", "restore_remote_images", "restored_spellcheck_mode"],
  ["create_pane", "show_first_pane", "set_outline_root", "apply_spellcheck"],
  ["create_find_bar", "set_find_bar"],
  ["set_spellcheck_mode it"],
  ["refresh_titles", "refresh_status", "refresh_toolbar"],
  ["recover_session"],
];

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  log.length = 0;
  document.body.innerHTML = '<main id="panes"></main><button id="terminal-toggle"></button><button id="browser-toggle"></button>';
});

describe("start", () => {
  it.each([
    ["/notes/a.md", ["invoke initial_file", "open_document /notes/a.md false"]],
    [null, ["invoke initial_file", "reopen_last_folder"]],
  ])("runs the twelve steps in order, with the start-up file %s", async (initial, last) => {
    hold.initial = initial;
    const started = start();
    await flush();
    expect(log).toEqual([...LOADING, "listen menu"]);
    hold.menu(() => {});
    await flush();
    expect(log.at(-1)).toBe("recover_session");
    hold.recovery();
    await started;
    expect(log).toEqual([...LOADING, ...STEPS.flat(), ...last]);
  });
});
