import { TextSelection } from "@milkdown/kit/prose/state";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { open_text, start_page } from "../test/editor.js";
import { key } from "../test/page.js";
import { find_matches, search_counts, search_key } from "./find.js";
import { set_source_mode } from "./source.js";

let page;
beforeAll(async () => {
  page = await start_page();
});

const load = (markdown) => open_text(page.setup, page.pane, markdown);
const $ = (id) => document.getElementById(id);
const count = () => $("search-count").textContent;
const bar = () => page.panes.find_bar();
const search_state = () => search_key.getState(page.view().state);

function type_query(text) {
  $("search-input").value = text;
  $("search-input").dispatchEvent(new Event("input", { bubbles: true }));
}

function close_bar() {
  key($("search-input"), "Escape");
}

// The last edits leave the status bar's delayed refresh pending; let it run
// while the page still exists, not after the environment is torn down.
afterAll(() => new Promise((resolve) => setTimeout(resolve, 250)));

beforeEach(async () => {
  if (page.pane.sourceMode) await set_source_mode(page.pane, false);
  close_bar();
  $("search-input").value = "";
  $("replace-input").value = "";
});

describe("find_matches", () => {
  it.each([
    ["aaa", "aa", false, 1],
    ["abab ab", "ab", false, 3],
    ["A Word and a word", "Word", false, 2],
    ["A Word and a word", "Word", true, 1],
    ["one\n\ntwo one", "one", false, 2],
    ["on\n\ne", "one", false, 0],
    ["x", "", false, 0],
  ])("in %j finds %j (case %s) %i times", (markdown, query, case_sensitive, expected) => {
    expect(find_matches(load(markdown).state.doc, query, case_sensitive)).toHaveLength(expected);
  });

  it("makes one part per text node, and marks parts in code blocks with the block", () => {
    const view = load("x **a**b\n\n```js\nab\n```\n");
    const [bold, code] = find_matches(view.state.doc, "ab", false);
    expect(bold.map((part) => view.state.doc.textBetween(part.from, part.to))).toEqual(["a", "b"]);
    const block = view.state.doc.child(0).nodeSize;
    expect(code).toEqual([{ from: block + 1, to: block + 3, block }]);
  });
});

describe("the find bar", () => {
  it("counts, steps with wrap-around and reads empty without a query", () => {
    load("one two one two one");
    bar().openWith("one");
    expect(count()).toBe("1/3");
    expect(page.pane.editorEl.querySelectorAll(".search-match")).toHaveLength(3);
    expect(page.pane.editorEl.querySelectorAll(".search-current")).toHaveLength(1);
    key($("search-input"), "Enter");
    expect(count()).toBe("2/3");
    key($("search-input"), "Enter", { shiftKey: true });
    key($("search-input"), "Enter", { shiftKey: true });
    expect(count()).toBe("3/3");
    type_query("three");
    expect(count()).toBe("No results");
    type_query("");
    expect(count()).toBe("");
  });

  it("flips the case flag with its button", () => {
    load("Word word");
    bar().openWith("Word");
    expect(count()).toBe("1/2");
    $("search-case").click();
    expect(count()).toBe("1/1");
    expect($("search-case").getAttribute("aria-pressed")).toBe("true");
    $("search-case").click();
  });

  it("replaces a match over two formats with the first one's", () => {
    load("x **a**b y");
    bar().openWith("ab");
    $("replace-input").value = "xy";
    key($("replace-input"), "Enter");
    expect(page.setup.editor_markdown(page.pane)).toBe("x **xy** y\n");
  });

  it.each([
    ["a1b a1c da1", "a1", "", "Replaced 3 matches", "b c d\n"],
    ["a1 b a1 c a1", "a1", "z", "Replaced 3 matches", "z b z c z\n"],
    ["only one here", "one", "two", "Replaced 1 match", "only two here\n"],
  ])("in %j replaces all %j by %j: %s", (markdown, query, replacement, toast, result) => {
    load(markdown);
    bar().openWith(query);
    $("replace-input").value = replacement;
    key($("replace-input"), "Enter", { ctrlKey: true });
    expect($("toast").textContent).toBe(toast);
    expect(page.setup.editor_markdown(page.pane)).toBe(result);
    expect(count()).toBe("No results");
  });

  it("wraps to the first match after replacing the last", () => {
    load("ab ab ab");
    bar().openWith("ab");
    key($("search-input"), "Enter", { shiftKey: true });
    expect(count()).toBe("3/3");
    $("replace-input").value = "c";
    $("replace-one").click();
    expect(count()).toBe("1/2");
    $("replace-one").click();
    expect(page.setup.editor_markdown(page.pane)).toBe("c ab c\n");
    expect(count()).toBe("1/1");
  });

  it.each([
    ["a".repeat(100), "a".repeat(100)],
    ["a".repeat(101), ""],
    ["one\n\ntwo", "one two"],
  ])("opening with the selection %j pre-fills %j", (markdown, expected) => {
    const view = load(markdown);
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, 1, view.state.doc.content.size - 1)));
    key(page.pane.editorEl, "f", { ctrlKey: true });
    expect($("search-input").value).toBe(expected);
  });

  it("does not pre-fill a selection over two lines of the source", async () => {
    load("one\ntwo");
    await set_source_mode(page.pane, true);
    page.pane.sourceEl.setSelectionRange(0, 7);
    key(page.pane.sourceEl, "f", { ctrlKey: true });
    expect($("search-input").value).toBe("");
  });

  it("hands the query to code blocks and makes theirs current when stepped to", async () => {
    load("one\n\n```js\nlet one = 1;\n```\n");
    bar().openWith("one");
    expect(count()).toBe("1/2");
    key($("search-input"), "Enter");
    expect(count()).toBe("2/2");
    const [, code] = search_state().matches;
    expect(code[0].block).toBeDefined();
    // The code block's editor is drawn when it becomes visible: jsdom never
    // reports that, so its own highlights are left to the end-to-end test.
    expect(page.pane.editorEl.querySelectorAll(".search-match")).toHaveLength(1);
  });
});

describe("source mode", () => {
  it("keeps the count while typing and replaces as one undo step of the text area", async () => {
    load("ab ab");
    await set_source_mode(page.pane, true);
    const source = page.pane.sourceEl;
    bar().openWith("ab");
    expect(count()).toBe("1/2");
    source.value += " ab";
    source.dispatchEvent(new Event("input", { bubbles: true }));
    // Past the history's merge window, so that the typing is a step of its own.
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(count()).toBe("1/3");
    $("replace-input").value = "xyz";
    $("replace-all").click();
    expect(source.value).toBe("xyz xyz\n xyz");
    key(source, "z", { ctrlKey: true });
    expect(source.value).toBe("ab ab\n ab");
  });
});

describe("keys", () => {
  it("F3 does nothing in a dialog, the terminal panel or a confirmation", () => {
    for (const place of ["dialog", "terminal-panel", "confirm-overlay"]) {
      const holder = document.createElement(place === "dialog" ? "dialog" : "div");
      if (place === "terminal-panel") holder.id = place;
      if (place === "confirm-overlay") holder.className = place;
      const inner = document.createElement("button");
      holder.append(inner);
      document.body.append(holder);
      key(inner, "F3");
      expect($("search-bar").hidden).toBe(true);
      holder.remove();
    }
  });

  it("F3 opens the closed bar with an empty field, and steps when open", () => {
    load("ab ab");
    key(document.body, "F3");
    expect($("search-bar").hidden).toBe(false);
    type_query("ab");
    key(document.body, "F3");
    expect(count()).toBe("2/2");
    close_bar();
    key(document.body, "F3");
    expect(count()).toBe("1/2");
  });

  it("Ctrl+H shows the replace row until the bar closes", () => {
    key(document.body, "h", { ctrlKey: true });
    expect($("replace-row").hidden).toBe(false);
    key(document.body, "f", { ctrlKey: true });
    expect($("replace-row").hidden).toBe(false);
    close_bar();
    key(document.body, "f", { ctrlKey: true });
    expect($("replace-row").hidden).toBe(true);
  });
});

// A small generator, so that a failure replays.
function random(seed) {
  let state = seed;
  return (n) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state % n;
  };
}

describe("incremental matches", () => {
  it("equal a full search after 500 random edits", () => {
    const view = load("ab cab abab\n\n**a**b *ab* c\n\n- ab\n- bab\n\n```\nabab\n```\n\nend ab");
    view.dispatch(view.state.tr.setMeta(search_key, { query: "ab" }));
    const next = random(7);
    const pieces = ["a", "b", "ab", " ", "x", ""];
    for (let i = 0; i < 500; i++) {
      const { doc, schema } = view.state;
      const size = doc.content.size;
      const from = next(size + 1);
      const to = Math.min(size, from + next(4));
      const tr = view.state.tr;
      const kind = next(4);
      try {
        if (kind === 0) tr.addMark(from, to, schema.marks.strong.create());
        else if (kind === 1) tr.removeMark(0, size, schema.marks.strong);
        else if (kind === 2) tr.split(from);
        else tr.insertText(pieces[next(pieces.length)], from, to);
      } catch {
        continue;
      }
      if (next(5) === 0) tr.setMeta(search_key, { current: next(8) });
      view.dispatch(tr);
      const state = search_key.getState(view.state);
      expect(state.matches, `edit ${i}`).toEqual(find_matches(view.state.doc, "ab", false));
      const current = state.decorations.find(undefined, undefined, (spec) => spec.current === true);
      const first = state.matches[state.current]?.filter((part) => part.block === undefined) ?? [];
      expect(current.map((d) => [d.from, d.to])).toEqual(first.map((part) => [part.from, part.to]));
      expect(state.decorations.find().length).toBe(state.matches.flat().filter((p) => p.block === undefined).length);
    }
  });
});

describe("a change in a large document", () => {
  // Built at once: a loaded text this long would open in steps.
  function large() {
    const view = load("");
    const { schema, doc } = view.state;
    const blocks = Array.from({ length: 400 }, (_, i) => schema.nodes.paragraph.create(null, schema.text(`item ${i} and another item`)));
    view.dispatch(view.state.tr.replaceWith(0, doc.content.size, blocks));
    return view;
  }
  const block_at = (view, index) => {
    let pos = 0;
    view.state.doc.forEach((node, offset, i) => {
      if (i === index) pos = offset;
    });
    return pos;
  };

  it.each([
    ["typing in a middle block", (view) => view.state.tr.insertText("x", block_at(view, 200) + 3)],
    ["making a match", (view) => view.state.tr.insertText("item", block_at(view, 200) + 1)],
    ["breaking a match", (view) => view.state.tr.delete(block_at(view, 200) + 2, block_at(view, 200) + 3)],
    ["deleting before the current match", (view) => view.state.tr.delete(block_at(view, 1) + 1, block_at(view, 1) + 5)],
    ["splitting a block", (view) => view.state.tr.split(block_at(view, 300) + 4)],
    ["joining two blocks", (view) => view.state.tr.join(block_at(view, 100))],
    ["bold over a match", (view) => view.state.tr.addMark(block_at(view, 50) + 1, block_at(view, 50) + 3, view.state.schema.marks.strong.create())],
  ])("%s searches only the changed blocks, as a full search finds", (_name, edit) => {
    const view = large();
    view.dispatch(view.state.tr.setMeta(search_key, { query: "item", current: 5 }));
    expect(search_key.getState(view.state).matches.length).toBe(800);
    const before = search_counts.blocks;
    view.dispatch(edit(view));
    expect(search_counts.blocks - before).toBeLessThanOrEqual(3);
    const state = search_key.getState(view.state);
    expect(state.matches).toEqual(find_matches(view.state.doc, "item", false));
    expect(state.current).toBe(5);
    const drawn = state.decorations.find(undefined, undefined, (spec) => spec.current === true);
    expect(drawn.map((d) => [d.from, d.to])).toEqual(state.matches[5].map((part) => [part.from, part.to]));
    expect(state.decorations.find().length).toBe(state.matches.flat().length);
  });
});
