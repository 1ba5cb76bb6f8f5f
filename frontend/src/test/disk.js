// A disk behind the fake command layer: the file, session and history
// commands answer from maps, as the native side would, with one clock that
// every write moves on. Native dialogs answer from queues (an empty queue
// cancels) and are logged.
import { install_fake_native } from "./fake_native.js";
import { load_page } from "./page.js";
import { vi } from "vitest";

const WRITABLE = /\.(md|markdown|txt|html)$/i;

export function fake_disk(files = {}) {
  const disk = {
    files: new Map(Object.entries(files)),
    times: new Map(),
    clock: 1000,
    session: null,
    snapshots: [],
    asked: [],
    answers: { ask: [], save: [], open: [] },
    // Replace a command's answer for one test.
    fail: {},
    write(path, text) {
      disk.files.set(path, text);
      disk.times.set(path, ++disk.clock);
    },
    remove(path) {
      disk.files.delete(path);
      disk.times.delete(path);
    },
  };
  for (const path of disk.files.keys()) disk.times.set(path, ++disk.clock);
  const missing = (path) => `${path}: No such file or directory (os error 2)`;
  const handlers = {
    read_text_file: ({ path }) => {
      if (!disk.files.has(path)) throw missing(path);
      return disk.files.get(path);
    },
    write_text_file: ({ path, content }) => {
      if (!WRITABLE.test(path)) throw `${path}: path not allowed`;
      disk.write(path, content);
    },
    file_mtime: ({ path }) => (disk.files.has(path) ? disk.times.get(path) : null),
    delete_file: ({ path }) => {
      if (!disk.files.has(path)) throw missing(path);
      disk.remove(path);
    },
    history_add: (args) => {
      disk.snapshots.push(args);
    },
    save_session: ({ json }) => {
      disk.session = json;
    },
    load_session: () => disk.session,
    clear_session: () => {
      disk.session = null;
    },
    initial_file: () => null,
    "plugin:dialog|message": (args) => {
      disk.asked.push(args);
      return disk.answers.ask.shift() ?? false;
    },
    "plugin:dialog|save": (args) => {
      disk.asked.push({ save: args });
      return disk.answers.save.shift() ?? null;
    },
    "plugin:dialog|open": (args) => {
      disk.asked.push({ open: args });
      return disk.answers.open.shift() ?? null;
    },
  };
  for (const [name, handler] of Object.entries(handlers)) {
    handlers[name] = (args) => (disk.fail[name] ? disk.fail[name](args) : handler(args));
  }
  disk.handlers = handlers;
  return disk;
}

// A started page on that disk, its modules fresh.
export async function start_on(disk) {
  vi.resetModules();
  load_page();
  const native = install_fake_native(disk.handlers);
  const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
  await (await import("../workbench/start.js")).start();
  quiet.mockRestore();
  return {
    native,
    documents: await import("../workbench/documents.js"),
    panes: await import("../workbench/panes.js"),
    session: await import("../workbench/session.js"),
    setup: await import("../editor/setup.js"),
    source: await import("../editor/source.js"),
  };
}

export const titles = () => [...document.querySelectorAll("#panes .pane-title")].map((t) => t.textContent);
export const toast = () => document.getElementById("toast");
export const questions = (disk) => disk.asked.filter((a) => typeof a.message === "string").map((a) => a.message);
