import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page, key, settle } from "../test/page.js";

// A folder tree on a fake disk: `dirs` maps a folder's path to its entries
// as list_dir gives them (folders first), or to an Error for a failing one.
const dir = (path) => ({ name: path.split("/").pop(), path, is_dir: true });
const file = (path) => ({ name: path.split("/").pop(), path, is_dir: false });

let native;
let tree;
let dirs;
let hooks;

async function start({ handlers = {}, code_editor = null } = {}) {
  vi.resetModules();
  load_page();
  dirs = {};
  native = install_fake_native({
    list_dir: ({ path }) => {
      const entries = dirs[path];
      if (entries === undefined) throw `${path}: No such file or directory (os error 2)`;
      if (entries instanceof Error) throw entries.message;
      return entries;
    },
    code_editor_name: () => code_editor,
    delete_file: () => null,
    clipboard_set: () => null,
    primary_set: () => null,
    ...handlers,
  });
  hooks = {
    onOpenFile: vi.fn(),
    onOpenMatch: vi.fn(),
    onBeforeDelete: vi.fn(),
    onDeleted: vi.fn(),
    onOpenTerminal: vi.fn(),
    onOpenFileManager: vi.fn(),
    onOpenCodeEditor: vi.fn(),
  };
  tree = await import("./tree.js");
  tree.init_sidebar(hooks);
  await settle();
}

const $ = (id) => document.getElementById(id);
const rows = () => [...$("tree").querySelectorAll(".tree-item")].map((b) => b.dataset.path);
const row = (path) => $("tree").querySelector(`.tree-item[data-path="${path}"]`);
const selected = () => [...$("tree").querySelectorAll(".tree-item.selected")].map((b) => b.dataset.path);
const menu_labels = () => [...$("context-menu").querySelectorAll("button span")].map((s) => s.textContent);
const click = (element, modifiers = {}) =>
  element.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, ...modifiers }));
const right_click = (element) =>
  element.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 10, clientY: 10 }));
const menu_button = (label) =>
  [...$("context-menu").querySelectorAll("button")].find((b) => b.textContent.startsWith(label));

// Resolves once every promise chain started so far has run.
const drain = async () => {
  for (let i = 0; i < 5; i++) await settle();
};

async function open_d() {
  dirs["/d"] = [dir("/d/a"), file("/d/b.md"), file("/d/c.md")];
  dirs["/d/a"] = [file("/d/a/x.md"), file("/d/a/y.md")];
  await tree.open_folder_in_sidebar("/d");
}

describe("the tree, updated in place", () => {
  beforeEach(() => start());

  // Counts the page changes one refresh makes.
  async function mutations_of(run) {
    const seen = [];
    const observer = new MutationObserver((records) => seen.push(...records));
    observer.observe($("tree"), { childList: true, subtree: true, attributes: true, characterData: true });
    await run();
    seen.push(...observer.takeRecords());
    observer.disconnect();
    return seen;
  }

  it("inserts a new file at its place, keeps the expanded folder and moves nothing", async () => {
    await open_d();
    click(row("/d/a"));
    await drain();
    expect(rows()).toEqual(["/d/a", "/d/a/x.md", "/d/a/y.md", "/d/b.md", "/d/c.md"]);
    const kept = row("/d/c.md");
    dirs["/d"] = [dir("/d/a"), file("/d/b.md"), file("/d/new.md"), file("/d/c.md")];
    const seen = await mutations_of(() => tree.refresh_tree());
    expect(rows()).toEqual(["/d/a", "/d/a/x.md", "/d/a/y.md", "/d/b.md", "/d/new.md", "/d/c.md"]);
    expect(seen.map((m) => [m.addedNodes.length, m.removedNodes.length])).toEqual([[1, 0]]);
    expect(row("/d/c.md")).toBe(kept);
    expect(row("/d/a").classList.contains("open")).toBe(true);
  });

  it("makes no change at all when nothing changed on disk", async () => {
    await open_d();
    dirs["/d"].unshift(dir("/d/empty"));
    dirs["/d/empty"] = [];
    await tree.refresh_tree();
    click(row("/d/a"));
    click(row("/d/empty"));
    await drain();
    expect(row("/d/empty").nextElementSibling.textContent).toBe("No Markdown files");
    expect(await mutations_of(() => tree.refresh_tree())).toEqual([]);
  });

  it("drops a removed folder with its nested rows", async () => {
    await open_d();
    click(row("/d/a"));
    await drain();
    dirs["/d"] = [file("/d/b.md"), file("/d/c.md")];
    await tree.refresh_tree();
    expect(rows()).toEqual(["/d/b.md", "/d/c.md"]);
  });

  it("leaves the tree as it was when a refresh fails", async () => {
    await open_d();
    dirs["/d"] = new Error("/d: Permission denied (os error 13)");
    expect(await mutations_of(() => tree.refresh_tree())).toEqual([]);
    expect(rows()).toEqual(["/d/a", "/d/b.md", "/d/c.md"]);
  });

  it("shows a failing open's native text as its only row and forgets the folder", async () => {
    localStorage.setItem("recentFolders", JSON.stringify(["/home/u/.ssh/keys", "/d"]));
    dirs["/home/u/.ssh/keys"] = new Error("/home/u/.ssh/keys: path not allowed");
    await tree.open_folder_in_sidebar("/home/u/.ssh/keys");
    expect([...$("tree").children].map((li) => [li.className, li.textContent])).toEqual([
      ["empty", "/home/u/.ssh/keys: path not allowed"],
    ]);
    expect(JSON.parse(localStorage.getItem("recentFolders"))).toEqual(["/d"]);
    expect($("folder-name").textContent).toBe("keys");
    expect($("folder-name").title).toBe("/home/u/.ssh/keys");
    expect(tree.current_folder()).toBe("/home/u/.ssh/keys");
  });

  it("says so for a folder without Markdown files, and shows names as text", async () => {
    dirs["/e"] = [];
    await tree.open_folder_in_sidebar("/e");
    expect($("tree").textContent).toBe("No Markdown files");
    dirs["/e"] = [{ name: "<b>x</b>.md", path: "/e/<b>x</b>.md", is_dir: false }];
    await tree.refresh_tree();
    expect(row("/e/<b>x</b>.md").textContent).toBe("<b>x</b>.md");
    expect($("tree").querySelector("b")).toBeNull();
    expect($("tree").querySelector(".empty")).toBeNull();
  });

  it("shows a folder's failure inside it when it is expanded", async () => {
    await open_d();
    dirs["/d/a"] = new Error("/d/a: Permission denied (os error 13)");
    click(row("/d/a"));
    await drain();
    expect(row("/d/a").nextElementSibling.textContent).toBe("/d/a: Permission denied (os error 13)");
  });

  it("keeps a listing of the folder shown before out of a newly opened one", async () => {
    await open_d();
    let answer;
    native.table.list_dir = ({ path }) =>
      path === "/d" ? new Promise((resolve) => (answer = () => resolve(dirs["/d"]))) : [file("/f/z.md")];
    const refresh = tree.refresh_tree();
    await tree.open_folder_in_sidebar("/f");
    answer();
    await refresh;
    expect(rows()).toEqual(["/f/z.md"]);
  });

  it("refreshes every 2 s while the window has the focus, and at a focus gain", async () => {
    // Only the intervals: the fake native side answers through real timers.
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    try {
      await start();
      dirs["/d"] = [file("/d/b.md")];
      await tree.open_folder_in_sidebar("/d");
      const lists = () => native.names((n) => n === "list_dir").length;
      const before = lists();
      window.__velmo_event("window-focus", { focused: true });
      await vi.advanceTimersByTimeAsync(0);
      expect(lists()).toBe(before + 1);
      await vi.advanceTimersByTimeAsync(4000);
      expect(lists()).toBe(before + 3);
      window.__velmo_event("window-focus", { focused: false });
      await vi.advanceTimersByTimeAsync(6000);
      expect(lists()).toBe(before + 3);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("selection", () => {
  beforeEach(async () => {
    await start();
    dirs["/d"] = [dir("/d/a"), dir("/d/z"), file("/d/b.md"), file("/d/c.md"), file("/d/e.md")];
    dirs["/d/a"] = [file("/d/a/x.md")];
    dirs["/d/z"] = [file("/d/z/hidden.md")];
    await tree.open_folder_in_sidebar("/d");
    click(row("/d/a"));
    await drain();
    // Listed once, then collapsed: its rows exist but are not visible.
    click(row("/d/z"));
    await drain();
    click(row("/d/z"));
  });

  it("toggles the clicked file on a Shift-click without an anchor", () => {
    click(row("/d/c.md"), { shiftKey: true });
    expect(selected()).toEqual(["/d/c.md"]);
  });

  it.each([
    ["downwards", "/d/a/x.md", "/d/e.md"],
    ["upwards", "/d/e.md", "/d/a/x.md"],
  ])("selects the visible range %s, skipping collapsed folders", (_, from, to) => {
    click(row(from), { ctrlKey: true });
    click(row(to), { shiftKey: true });
    expect(selected()).toEqual(["/d/a/x.md", "/d/b.md", "/d/c.md", "/d/e.md"]);
    expect(hooks.onOpenFile).not.toHaveBeenCalled();
  });

  it("toggles on Ctrl-click and moves the anchor there", () => {
    click(row("/d/b.md"), { ctrlKey: true });
    click(row("/d/e.md"), { ctrlKey: true });
    click(row("/d/b.md"), { ctrlKey: true });
    expect(selected()).toEqual(["/d/e.md"]);
    click(row("/d/c.md"), { shiftKey: true });
    expect(selected()).toEqual(["/d/b.md", "/d/c.md"]);
  });

  it.each([
    [{}, false],
    [{ altKey: true }, true],
  ])("a plain click selects that file alone and opens it (%o)", (modifiers, other) => {
    click(row("/d/b.md"), { ctrlKey: true });
    click(row("/d/c.md"), modifiers);
    expect(selected()).toEqual(["/d/c.md"]);
    expect(hooks.onOpenFile).toHaveBeenCalledWith("/d/c.md", other);
  });

  it("selects a clicked folder and clears the file selection", () => {
    click(row("/d/b.md"), { ctrlKey: true });
    click(row("/d/z"));
    expect(selected()).toEqual(["/d/z"]);
    expect(tree.selected_folder()).toBe("/d/z");
  });

  it("marks the active file, also in rows built later", async () => {
    tree.set_active_file("/d/c.md");
    expect([...$("tree").querySelectorAll(".active")].map((b) => b.dataset.path)).toEqual(["/d/c.md"]);
    dirs["/d"].push(file("/d/f.md"));
    tree.set_active_file("/d/f.md");
    await tree.refresh_tree();
    expect([...$("tree").querySelectorAll(".active")].map((b) => b.dataset.path)).toEqual(["/d/f.md"]);
  });
});

describe("the tree's right-click menu", () => {
  async function open_with(code_editor) {
    await start({ code_editor });
    dirs["/d"] = [dir("/d/a"), file("/d/b.md"), file("/d/c.md"), file("/d/e.md"), file("/d/f.md")];
    await tree.open_folder_in_sidebar("/d");
  }

  const select_three = () => {
    for (const path of ["/d/b.md", "/d/c.md", "/d/e.md"]) click(row(path), { ctrlKey: true });
  };

  it("offers a lone unselected file's items and clears the selection", async () => {
    await open_with(null);
    select_three();
    right_click(row("/d/f.md"));
    expect(menu_labels()).toEqual(["Copy absolute path", "Delete"]);
    expect(selected()).toEqual([]);
  });

  it("offers only the deletion of all three on one of three selected files", async () => {
    await open_with(null);
    select_three();
    right_click(row("/d/c.md"));
    expect(menu_labels()).toEqual(["Delete 3 files"]);
  });

  it.each([
    [null, ["Open terminal here", "Open in file manager", "Copy absolute path"]],
    ["codium", ["Open terminal here", "Open in file manager", "Open in VSCodium", "Copy absolute path"]],
    ["code", ["Open terminal here", "Open in file manager", "Open in VS Code", "Copy absolute path"]],
  ])("on a folder with code editor %s", async (label, items) => {
    await open_with(label);
    right_click(row("/d/a"));
    expect(menu_labels()).toEqual(items);
    expect(tree.selected_folder()).toBe("/d/a");
  });

  it("runs the folder's hooks and copies to both selections, ignoring failures", async () => {
    await open_with("code");
    native.table.clipboard_set = () => {
      throw "no clipboard";
    };
    for (const [label, hook] of [
      ["Open terminal here", "onOpenTerminal"],
      ["Open in file manager", "onOpenFileManager"],
      ["Open in VS Code", "onOpenCodeEditor"],
    ]) {
      right_click(row("/d/a"));
      click(menu_button(label));
      await drain();
      expect(hooks[hook]).toHaveBeenCalledWith("/d/a");
    }
    right_click(row("/d/a"));
    click(menu_button("Copy absolute path"));
    await drain();
    expect(native.args_of("clipboard_set")).toEqual([{ text: "/d/a" }]);
    expect(native.args_of("primary_set")).toEqual([{ text: "/d/a" }]);
    expect($("toast").hidden).toBe(true);
  });
});

describe("delete_files", () => {
  const confirm_box = () => document.querySelector(".confirm-box");
  const answer = (yes) => click(confirm_box().querySelector(yes ? ".danger" : "button:not(.danger)"));

  beforeEach(async () => {
    await start();
    dirs["/d"] = [file("/d/a.md"), file("/d/b.md")];
    await tree.open_folder_in_sidebar("/d");
  });

  it.each([
    [["/d/a.md"], "Move a.md to the trash?"],
    [["/d/a.md", "/d/b.md"], "Move 2 files to the trash?"],
  ])("asks before deleting %o, and a refusal does nothing", async (paths, question) => {
    const done = tree.delete_files(paths);
    expect(confirm_box().querySelector("p").textContent).toBe(question);
    expect(confirm_box().querySelector(".danger").textContent).toBe("Delete");
    answer(false);
    await done;
    expect(native.names((n) => n === "delete_file")).toEqual([]);
    expect(hooks.onBeforeDelete).not.toHaveBeenCalled();
  });

  it("goes on after a failed move and closes only what went to the Trash", async () => {
    const order = [];
    hooks.onBeforeDelete.mockImplementation((path) => order.push(`before ${path}`));
    native.table.delete_file = ({ path }) => {
      order.push(`delete ${path}`);
      if (path === "/d/a.md") throw "/d/a.md: the Trash is full";
      dirs["/d"] = dirs["/d"].filter((entry) => entry.path !== path);
    };
    click(row("/d/a.md"), { ctrlKey: true });
    click(row("/d/b.md"), { ctrlKey: true });
    const done = tree.delete_files(["/d/a.md", "/d/b.md"]);
    answer(true);
    await done;
    expect(order).toEqual(["before /d/a.md", "delete /d/a.md", "before /d/b.md", "delete /d/b.md"]);
    expect($("toast").textContent).toBe("/d/a.md: the Trash is full");
    expect($("toast").dataset.kind).toBe("error");
    expect(hooks.onDeleted).toHaveBeenCalledWith(["/d/b.md"], ["/d/a.md"]);
    expect(selected()).toEqual([]);
    expect(rows()).toEqual(["/d/a.md"]);
    // The anchor went too: a Shift-click toggles as with none.
    click(row("/d/a.md"), { shiftKey: true });
    expect(selected()).toEqual(["/d/a.md"]);
  });
});

describe("recent folders", () => {
  beforeEach(() => start());

  it("keeps the newest seven, the one opened again in front", async () => {
    for (let i = 1; i <= 8; i++) {
      dirs[`/f${i}`] = [];
      await tree.open_folder_in_sidebar(`/f${i}`);
    }
    await tree.open_folder_in_sidebar("/f5");
    expect(JSON.parse(localStorage.getItem("recentFolders"))).toEqual(["/f5", "/f8", "/f7", "/f6", "/f4", "/f3", "/f2"]);
  });

  it.each([
    ["an object", JSON.stringify({ a: "/x" }), []],
    ["a list with numbers", JSON.stringify(["/a", 3, "/b", null]), ["/a", "/b"]],
    ["ten entries", JSON.stringify(Array.from({ length: 10 }, (_, i) => `/f${i}`)), ["/f0", "/f1", "/f2", "/f3", "/f4", "/f5", "/f6"]],
    ["broken JSON", "[\"/a\"", []],
  ])("reads %s as the rules say", async (_, stored, expected) => {
    localStorage.setItem("recentFolders", stored);
    const recent = await import("./recent.js");
    expect(recent.read_recent_folders()).toEqual(expected);
  });

  it("reopens the newest at start", async () => {
    localStorage.setItem("recentFolders", JSON.stringify(["/d", "/e"]));
    dirs["/d"] = [file("/d/b.md")];
    await tree.reopen_last_folder();
    expect(tree.current_folder()).toBe("/d");
    expect(rows()).toEqual(["/d/b.md"]);
  });

  it("lists them with the current one marked, ends with Open folder..., and closes", async () => {
    dirs["/p/one"] = [];
    dirs["/p/two"] = [];
    await tree.open_folder_in_sidebar("/p/one");
    await tree.open_folder_in_sidebar("/p/two");
    const name = $("folder-name");
    click(name);
    const menu = $("recent-menu");
    expect(menu.hidden).toBe(false);
    expect(name.getAttribute("aria-expanded")).toBe("true");
    expect([...menu.children].map((el) => [el.className, el.textContent])).toEqual([
      ["recent-label", "Recent folders"],
      ["recent-item current", "two/p/two"],
      ["recent-item", "one/p/one"],
      ["recent-sep", ""],
      ["recent-item", "Open folder..."],
    ]);
    key(document.body, "Escape");
    expect(menu.hidden).toBe(true);
    expect(name.getAttribute("aria-expanded")).toBe("false");

    click(name);
    menu.querySelector(".recent-item").dispatchEvent(new Event("pointerdown", { bubbles: true }));
    expect(menu.hidden).toBe(false);
    $("tree").dispatchEvent(new Event("pointerdown", { bubbles: true }));
    expect(menu.hidden).toBe(true);

    click(name);
    click(menu.querySelectorAll(".recent-item")[1]);
    await drain();
    expect(menu.hidden).toBe(true);
    expect(tree.current_folder()).toBe("/p/one");
  });

  it("opens the folder chosen in the dialog from the menu's last row", async () => {
    native.table["plugin:dialog|open"] = () => "/chosen";
    dirs["/chosen"] = [file("/chosen/n.md")];
    click($("folder-name"));
    click([...$("recent-menu").children].at(-1));
    await drain();
    expect(native.args_of("plugin:dialog|open")).toEqual([{ directory: true, multiple: false }]);
    expect(rows()).toEqual(["/chosen/n.md"]);
  });
});

describe("width and visibility", () => {
  const width = () => $("app").style.getPropertyValue("--sidebar-width");
  const stored = () => localStorage.getItem("sidebarWidth");
  let inner;

  beforeEach(async () => {
    inner = window.innerWidth;
    window.innerWidth = 1000;
    await start();
    localStorage.clear();
  });
  afterEach(() => {
    window.innerWidth = inner;
  });

  it.each([
    [100, "180px"],
    [700, "600px"],
    [250.6, "251px"],
  ])("clamps %d to %s", async (asked, px) => {
    tree.set_sidebar_width(asked);
    expect(width()).toBe(px);
    expect(stored()).toBe(String(Number.parseInt(px)));
  });

  it("resets on a double-click and steps with the arrows, storing each", () => {
    const resizer = $("sidebar-resizer");
    tree.set_sidebar_width(300, false);
    resizer.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
    expect([width(), stored()]).toEqual(["260px", "260"]);
    key(resizer, "ArrowRight");
    expect([width(), stored()]).toEqual(["276px", "276"]);
    key(resizer, "ArrowLeft");
    key(resizer, "ArrowLeft");
    expect([width(), stored()]).toEqual(["244px", "244"]);
  });

  it("stores a drag only on release", () => {
    const resizer = $("sidebar-resizer");
    const pointer = (type, x) => resizer.dispatchEvent(new MouseEvent(type, { bubbles: true, clientX: x }));
    pointer("pointerdown", 260);
    expect(document.body.classList.contains("resizing")).toBe(true);
    pointer("pointermove", 320);
    pointer("pointermove", 350);
    expect([width(), stored()]).toEqual(["350px", null]);
    pointer("pointerup", 350);
    expect([width(), stored()]).toEqual(["350px", "350"]);
    expect(document.body.classList.contains("resizing")).toBe(false);
  });

  it.each([
    ["0", ""],
    ["junk", ""],
    ["320", "320px"],
  ])("applies a stored %s at start as %s, without storing", async (value, px) => {
    vi.resetModules();
    load_page();
    install_fake_native({ code_editor_name: () => null });
    localStorage.setItem("sidebarWidth", value);
    (await import("./tree.js")).init_sidebar({});
    expect(width()).toBe(px);
    expect(stored()).toBe(value);
  });

  it("hides and shows the sidebar; opening a folder shows it on the File tab", async () => {
    tree.toggle_sidebar_visibility();
    expect($("app").classList.contains("no-sidebar")).toBe(true);
    click(document.querySelector('.tab[data-tab="outline"]'));
    expect($("panel-outline").hidden).toBe(false);
    expect($("panel-files").hidden).toBe(true);
    dirs["/d"] = [];
    await tree.open_folder_in_sidebar("/d");
    expect($("app").classList.contains("no-sidebar")).toBe(false);
    expect($("panel-files").hidden).toBe(false);
    expect(document.querySelector(".tab.active").dataset.tab).toBe("files");
  });

  it.each([
    ["/home/u/notes", "notes"],
    ["/home/u/notes/", "notes"],
    ["C:\\Users\\u\\docs", "docs"],
    ["/", "/"],
  ])("last_path_component of %s is %s", (path, name) => {
    expect(tree.last_path_component(path)).toBe(name);
  });
});
