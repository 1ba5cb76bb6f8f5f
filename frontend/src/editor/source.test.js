import { undoDepth } from "@milkdown/kit/prose/history";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { CARET, open_text, start_page } from "../test/editor.js";
import { attach_source_undo, count_occurrences, nth_index_of, set_source_mode } from "./source.js";

describe("count_occurrences and nth_index_of", () => {
  it.each([
    ["aaa", "aa", 2, [0, 1, -1]],
    ["abab ab", "ab", 3, [0, 2, 5]],
    ["abc", "x", 0, [-1]],
    ["abc", "", 0, [-1]],
  ])("in %j, %j occurs %i times at %j", (text, piece, count, indexes) => {
    expect(count_occurrences(text, piece)).toBe(count);
    expect(indexes.map((_, n) => nth_index_of(text, piece, n))).toEqual(indexes);
  });
});

describe("the text area's history", () => {
  let area;
  let inputs;
  beforeAll(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
  });
  afterEach(() => {
    area?.parentElement.remove();
  });

  // An area whose history starts at `start`; `edit` types a text after `ms`.
  function make(start = "") {
    const holder = document.createElement("div");
    area = document.createElement("textarea");
    holder.append(area);
    document.body.append(holder);
    area.value = start;
    const history = attach_source_undo(area);
    inputs = [];
    holder.addEventListener("input", () => inputs.push(area.value));
    return history;
  }
  const edit = (ms, value) => {
    vi.advanceTimersByTime(ms);
    area.value = value;
    area.setSelectionRange(value.length, value.length);
    area.dispatchEvent(new Event("input", { bubbles: true }));
  };
  const press = (key, modifiers = {}) => {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...modifiers });
    area.dispatchEvent(event);
    return event;
  };
  const undo = () => press("z", { ctrlKey: true });

  it.each([
    ["100 ms apart undo together", [[1000, "a"], [100, "ab"], [100, "abc"]], ["", ""]],
    ["300 ms apart undo one by one", [[1000, "a"], [300, "ab"], [300, "abc"]], ["ab", "a", ""]],
    ["the first edit is its own step", [[0, "a"], [100, "ab"]], ["", ""]],
  ])("edits %s", (_name, edits, after_undos) => {
    make();
    for (const [ms, value] of edits) edit(ms, value);
    expect(after_undos.map(() => (undo(), area.value))).toEqual(after_undos);
  });

  it("keeps only the last 200 states", () => {
    make("start");
    for (let i = 1; i <= 250; i++) edit(300, `edit ${i}`);
    for (let i = 0; i < 300; i++) undo();
    expect(area.value).toBe("edit 51");
    press("y", { ctrlKey: true });
    expect(area.value).toBe("edit 52");
  });

  it.each([
    ["Ctrl+Y", "y", { ctrlKey: true }, "ab"],
    ["Ctrl+Shift+Z", "Z", { ctrlKey: true, shiftKey: true }, "ab"],
    ["Meta+Shift+Z", "z", { metaKey: true, shiftKey: true }, "ab"],
    ["Ctrl+Alt+Z", "z", { ctrlKey: true, altKey: true }, "a"],
    ["Ctrl+Alt+Y", "y", { ctrlKey: true, altKey: true }, "a"],
  ])("%s after an undo gives %j", (_name, key, modifiers, value) => {
    make();
    edit(1000, "a");
    edit(1000, "ab");
    undo();
    const event = press(key, modifiers);
    expect(area.value).toBe(value);
    expect(event.defaultPrevented).toBe(value === "ab");
  });

  it("restores the selection, announces the change once and starts a new step after it", () => {
    make("x");
    edit(1000, "xy");
    area.setSelectionRange(0, 1);
    undo();
    expect([area.value, area.selectionStart, area.selectionEnd]).toEqual(["x", 1, 1]);
    expect(inputs).toEqual(["xy", "x"]);
    edit(10, "xz");
    undo();
    expect(area.value).toBe("x");
    undo();
    expect(area.value).toBe("x");
  });

  it("starts again with the current state on reset", () => {
    const history = make();
    edit(1000, "a");
    edit(1000, "ab");
    history.reset();
    undo();
    expect(area.value).toBe("ab");
  });
});

describe("source mode", () => {
  let page;
  beforeAll(async () => {
    vi.useRealTimers();
    page = await start_page();
  });

  const source = () => page.pane.sourceEl;
  const load = (markdown) => open_text(page.setup, page.pane, markdown);
  // The word around the WYSIWYG cursor.
  const word_at_cursor = (view) => {
    const { $from } = view.state.selection;
    const text = $from.parent.textContent;
    const at = $from.parentOffset;
    const start = text.slice(0, at).search(/\S*$/);
    const end = at + text.slice(at).search(/\s|$/);
    return text.slice(start, end);
  };

  it.each([
    ["the 6-character anchor", `a **bold** word here${CARET}\n\nnext\n`, "a **bold** word here".length],
    ["the start of a block", `one\n\n${CARET}two three four\n`, "one\n\n".length],
    ["a repeated word, counted", `same same\n\nsame sa${CARET}me\n`, "same same\n\nsame sa".length],
    ["the front matter before the body", `---\nt: 1\n---\n\nhello wor${CARET}ld\n`, "---\nt: 1\n---\n\nhello wor".length],
  ])("puts the caret by %s", async (_name, markdown, offset) => {
    load(markdown);
    await set_source_mode(page.pane, true);
    expect(page.pane.sourceMode).toBe(true);
    expect(source().hidden).toBe(false);
    expect(page.pane.editorEl.hidden).toBe(true);
    expect(page.pane.frontEl.hidden).toBe(true);
    expect(document.activeElement).toBe(source());
    expect(source().selectionStart).toBe(offset);
    await set_source_mode(page.pane, false);
  });

  it("falls back to the proportional place for an empty paragraph", async () => {
    const view = load(`aaaa\n\n${CARET}\n\nbbbb\n`);
    const { head } = view.state.selection;
    const size = view.state.doc.content.size;
    await set_source_mode(page.pane, true);
    expect(source().selectionStart).toBe(Math.round((head / size) * source().value.length));
    await set_source_mode(page.pane, false);
  });

  it("comes back to the same word, with one undo step and the front matter split off again", async () => {
    const view = load(`---\nt: 1\n---\n\n# Title\n\nSome *text* with wor${CARET}ds in it.\n`);
    await set_source_mode(page.pane, true);
    expect(source().value).toBe("---\nt: 1\n---\n\n# Title\n\nSome *text* with words in it.\n");
    await set_source_mode(page.pane, false);
    expect(page.pane.sourceMode).toBe(false);
    expect(source().hidden).toBe(true);
    expect(page.pane.front).toBe("t: 1");
    expect(page.pane.frontEl.hidden).toBe(false);
    expect(word_at_cursor(view)).toBe("words");
    expect(undoDepth(view.state)).toBe(1);
  });

  it("carries edits and the caret from the source into the editor", async () => {
    const view = load("Alpha\n");
    await set_source_mode(page.pane, true);
    source().value = "Alpha\n\nBeta gamma delta\n";
    source().setSelectionRange(13, 13);
    await set_source_mode(page.pane, false);
    expect(page.setup.editor_markdown(page.pane)).toBe("Alpha\n\nBeta gamma delta\n");
    expect(word_at_cursor(view)).toBe("gamma");
  });

  it("puts the cursor near the start when the caret was in the front matter", async () => {
    const view = load("---\ntitle: long front matter here\n---\n\nFirst words\n\nSecond paragraph\n");
    await set_source_mode(page.pane, true);
    source().setSelectionRange(8, 8);
    await set_source_mode(page.pane, false);
    expect(view.state.selection.from).toBe(1);
  });

  it("marks the pane dirty or clean by its text as the source is undone", async () => {
    const { pane, panes } = page;
    await panes.load_document(pane, "/a.md", "Saved\n");
    await set_source_mode(pane, true);
    source().value = "Saved!\n";
    source().dispatchEvent(new Event("input", { bubbles: true }));
    expect(pane.dirty).toBe(true);
    source().dispatchEvent(new KeyboardEvent("keydown", { key: "z", ctrlKey: true, bubbles: true }));
    expect(source().value).toBe("Saved\n");
    expect(pane.dirty).toBe(false);
    await set_source_mode(pane, false);
  });

  it("gives the text and body of the source while it is shown", async () => {
    load("---\nk: v\n---\n\nBody\n");
    await set_source_mode(page.pane, true);
    source().value = "---\nk: w\n---\n\nNew body\n";
    expect(page.setup.pane_text(page.pane)).toBe("---\nk: w\n---\n\nNew body\n");
    expect(page.setup.pane_body(page.pane)).toBe("New body\n");
    await set_source_mode(page.pane, false);
    expect(page.pane.front).toBe("k: w");
  });
});
