import { beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native } from "../test/fake_native.js";
import { load_page, key, settle } from "../test/page.js";

let native;
let outline;
let tree;
let hooks;

beforeEach(async () => {
  vi.resetModules();
  load_page();
  native = install_fake_native({ code_editor_name: () => null, list_dir: () => [] });
  hooks = { onOpenMatch: vi.fn() };
  tree = await import("./tree.js");
  outline = await import("./outline.js");
  tree.init_sidebar(hooks);
});

const $ = (id) => document.getElementById(id);

describe("the outline", () => {
  function editor(html) {
    const root = document.createElement("div");
    root.innerHTML = `<div class="ProseMirror">${html}</div>`;
    document.body.append(root);
    outline.set_outline_root(root);
    outline.refresh_outline();
    return root;
  }
  const entries = () => [...$("outline").children].map((li) => [li.firstElementChild?.className ?? li.className, li.textContent]);

  it("lists the headings with their levels, leaving blank ones out", () => {
    editor(
      '<h1> Title </h1><p>text</p><h2>   </h2><blockquote><h3><span class="syntax-marker">### </span>Inner <em>part</em></h3></blockquote>',
    );
    expect(entries()).toEqual([
      ["outline-item lvl-1", "Title"],
      ["outline-item lvl-3", "Inner part"],
    ]);
  });

  it("says No headings for a document without any, and only reads its own pane", () => {
    const other = document.createElement("div");
    other.innerHTML = '<div class="ProseMirror"><h1>Elsewhere</h1></div>';
    document.body.append(other);
    editor("<p>just text</p>");
    expect(entries()).toEqual([["empty", "No headings"]]);
  });

  it("follows the document's changes, reusing its rows", () => {
    const root = editor("<h1>One</h1><h2>Two</h2><h3>Three</h3>");
    const first = $("outline").firstElementChild;
    const pm = root.querySelector(".ProseMirror");
    for (const [html, expected] of [
      ["<h1>One</h1><h3>Two</h3>", [["outline-item lvl-1", "One"], ["outline-item lvl-3", "Two"]]],
      ["<p>none</p>", [["empty", "No headings"]]],
      ["<h2>A</h2><h2>B</h2><h2>C</h2>", [["outline-item lvl-2", "A"], ["outline-item lvl-2", "B"], ["outline-item lvl-2", "C"]]],
    ]) {
      pm.innerHTML = html;
      outline.refresh_outline();
      expect(entries()).toEqual(expected);
    }
    pm.innerHTML = "<h1>One</h1>";
    outline.refresh_outline();
    expect($("outline").firstElementChild.isConnected).toBe(true);
    expect(first.isConnected).toBe(false);
    const kept = $("outline").firstElementChild;
    pm.innerHTML = "<h1>One again</h1>";
    outline.refresh_outline();
    expect($("outline").firstElementChild).toBe(kept);
  });

  it("scrolls a clicked heading to the top, smoothly", () => {
    const root = editor("<h1>One</h1><h2>Two</h2>");
    const heading = root.querySelector("h2");
    heading.scrollIntoView = vi.fn();
    $("outline").querySelectorAll("button")[1].click();
    expect(heading.scrollIntoView).toHaveBeenCalledWith({ block: "start", behavior: "smooth" });
  });

  it("shows heading text as text", () => {
    editor("<h2>&lt;img src=x&gt;</h2>");
    expect($("outline").querySelector("img")).toBeNull();
    expect(entries()).toEqual([["outline-item lvl-2", "<img src=x>"]]);
  });
});

describe("the folder search", () => {
  const status = () => $("folder-search-status").textContent;
  const results = () =>
    [...$("folder-search-results").children].map((li) =>
      li.classList.contains("search-file") ? ["file", li.textContent, li.title] : ["hit", li.textContent],
    );
  const hit = (path, line, text) => ({ path, line, text });
  const searches = () => native.args_of("search_folder");

  function search(query) {
    $("folder-search-input").value = query;
    return key($("folder-search-input"), "Enter");
  }

  async function open_folder() {
    await tree.open_folder_in_sidebar("/notes");
  }

  // Holds each answer until the test gives it.
  function held_answers() {
    const pending = [];
    native.table.search_folder = (args) =>
      new Promise((resolve, reject) => pending.push({ args, resolve, reject }));
    return pending;
  }

  it.each(["", "   "])("clears the list and the status for the query %j without asking", async (query) => {
    await open_folder();
    native.table.search_folder = () => ({ hits: [hit("/notes/a.md", 1, "x")], truncated: false });
    search("x");
    await vi.waitFor(() => expect(status()).toBe("1 results in 1 files"));
    const event = search(query);
    expect(event.defaultPrevented).toBe(true);
    expect([status(), results(), searches().length]).toEqual(["", [], 1]);
  });

  it("asks for a folder first", () => {
    search("x");
    expect(status()).toBe("Open a folder first");
    expect(searches()).toEqual([]);
  });

  it.each([
    [{ hits: [], truncated: false }, "No results"],
    [{ hits: [1, 2, 3].map((n) => hit("/notes/a.md", n, "t")), truncated: false }, "3 results in 1 files"],
    [
      {
        hits: Array.from({ length: 500 }, (_, n) => hit(`/notes/f${n % 12}.md`, n, "t")),
        truncated: true,
      },
      "500+ results in 12 files (partial)",
    ],
  ])("sums up the answer (%#)", async (answer, text) => {
    await open_folder();
    native.table.search_folder = () => answer;
    search("t");
    expect(status()).toBe("Searching...");
    await vi.waitFor(() => expect(status()).toBe(text));
    expect(searches()).toEqual([{ root: "/notes", query: "t", caseSensitive: false }]);
  });

  it("shows the failure's text", async () => {
    await open_folder();
    native.table.search_folder = () => {
      throw "Invalid search text";
    };
    search("t");
    await vi.waitFor(() => expect(status()).toBe("Invalid search text"));
  });

  it("groups hits under relative headers and shows their text as text", async () => {
    await open_folder();
    native.table.search_folder = () => ({
      hits: [hit("/notes/a.md", 3, "<i>"), hit("/notes/a.md", 9, "two"), hit("/notes/sub/b.md", 1, "three")],
      truncated: false,
    });
    search("t");
    await vi.waitFor(() => expect(results()).toHaveLength(5));
    expect(results()).toEqual([
      ["file", "a.md", "/notes/a.md"],
      ["hit", "3<i>"],
      ["hit", "9two"],
      ["file", "sub/b.md", "/notes/sub/b.md"],
      ["hit", "1three"],
    ]);
    expect($("folder-search-results").querySelector("i")).toBeNull();
    expect($("folder-search-results").querySelector(".search-hit").title).toBe("<i>");
  });

  it("shows only the newest search, whatever answers or fails late", async () => {
    await open_folder();
    const pending = held_answers();
    search("first");
    search("second");
    pending[1].resolve({ hits: [hit("/notes/b.md", 2, "second")], truncated: false });
    await vi.waitFor(() => expect(status()).toBe("1 results in 1 files"));
    pending[0].reject("first: failed late");
    pending[0].resolve({ hits: [], truncated: false });
    await settle();
    expect(status()).toBe("1 results in 1 files");
    expect(results()).toEqual([
      ["file", "b.md", "/notes/b.md"],
      ["hit", "2second"],
    ]);
  });

  it("keeps an answer out of a field cleared meanwhile", async () => {
    await open_folder();
    const pending = held_answers();
    search("first");
    search(" ");
    pending[0].resolve({ hits: [hit("/notes/b.md", 2, "first")], truncated: false });
    await settle();
    expect([status(), results()]).toEqual(["", []]);
  });

  it.each([
    [{}, false],
    [{ ctrlKey: true }, true],
    [{ metaKey: true }, true],
  ])("opens a clicked hit with its query (%o)", async (modifiers, other) => {
    await open_folder();
    native.table.search_folder = () => ({ hits: [hit("/notes/a.md", 3, "the hit")], truncated: false });
    search("hit");
    await vi.waitFor(() => expect(results()).toHaveLength(2));
    $("folder-search-input").value = "changed since";
    $("folder-search-results")
      .querySelector(".search-hit .text")
      .dispatchEvent(new MouseEvent("click", { bubbles: true, ...modifiers }));
    expect(hooks.onOpenMatch).toHaveBeenCalledWith("/notes/a.md", "hit", other);
  });

  it("re-runs at once when Aa is toggled", async () => {
    await open_folder();
    native.table.search_folder = () => ({ hits: [], truncated: false });
    search("Word");
    const toggle = $("folder-search-case");
    toggle.click();
    expect([toggle.getAttribute("aria-pressed"), toggle.classList.contains("active")]).toEqual(["true", true]);
    toggle.click();
    expect(toggle.getAttribute("aria-pressed")).toBe("false");
    expect(searches().map((a) => a.caseSensitive)).toEqual([false, true, false]);
  });

  it("opens the Search tab with its field focused", () => {
    $("app").classList.add("no-sidebar");
    outline.show_search_panel();
    expect($("app").classList.contains("no-sidebar")).toBe(false);
    expect($("panel-search").hidden).toBe(false);
    expect(document.activeElement).toBe($("folder-search-input"));
  });

  it.each([
    ["/notes/a.md", "a.md"],
    ["/notes\\sub\\b.md", "sub\\b.md"],
    ["/elsewhere/c.md", "/elsewhere/c.md"],
  ])("relative_display_path of %s is %s", async (path, shown) => {
    await open_folder();
    expect(outline.relative_display_path(path)).toBe(shown);
  });
});
