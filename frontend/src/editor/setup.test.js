import { serializerCtx } from "@milkdown/kit/core";
import { redo, undo, undoDepth } from "@milkdown/kit/prose/history";
import { commonmark, remarkPreserveEmptyLinePlugin } from "@milkdown/kit/preset/commonmark";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { CARET, block_names, open_text, start_page, type_text } from "../test/editor.js";
import { settle } from "../test/page.js";
import { commonmark_preset, heading_slug, resolve_relative_link, table_dimension, text_differs } from "./setup.js";

let page;
beforeAll(async () => {
  page = await start_page();
});
afterEach(() => vi.restoreAllMocks());

const load = (markdown) => open_text(page.setup, page.pane, markdown);
const written = () => page.setup.editor_markdown(page.pane);

describe("resolve_relative_link", () => {
  it.each([
    ["/notes/a/doc.md", "../b.md#part", "/notes/b.md"],
    ["/notes/a/doc.md", "./img/../c.md?x=1", "/notes/a/c.md"],
    ["/notes/a/doc.md", "/abs/d.md", "/abs/d.md"],
    ["/notes/a/doc.md", "../../../../e.md", "/e.md"],
    ["/notes/a/doc.md", "my%20file.md", "/notes/a/my file.md"],
    ["/notes/a/doc.md", "bad%zz.md", "/notes/a/bad%zz.md"],
    ["/notes/a/doc.md", "sub//x.md", "/notes/a/sub/x.md"],
    ["C:\\notes\\doc.md", "sub/f.md", "C:\\notes\\sub\\f.md"],
    ["C:\\notes\\doc.md", "..\\up.md", "C:\\up.md"],
  ])("from %s, %s is %s", (document_path, link, expected) => {
    expect(resolve_relative_link(document_path, link)).toBe(expected);
  });

  it.each([[""], ["#part"], ["https://example.com/a.md"], ["mailto:a@b.c"], ["//host/a.md"], ["?x=1"], ["#"]])(
    "answers null for %j",
    (link) => {
      expect(resolve_relative_link("/notes/doc.md", link)).toBeNull();
    },
  );
});

describe("headings", () => {
  it.each([
    ["Intro", "intro"],
    ["Déjà vu!", "déjà-vu"],
    ["a  b", "a--b"],
    ["  Trim me ", "trim-me"],
    ["snake_case-and 42", "snake_case-and-42"],
  ])("the slug of %j is %j", (text, slug) => {
    expect(heading_slug(text)).toBe(slug);
  });

  it.each([
    ["intro", 0],
    ["intro-1", 1],
    ["d%C3%A9j%C3%A0-vu", 2],
    ["déjà-vu", 2],
    ["Intro", 0],
    ["missing", null],
  ])("#%s scrolls to heading %s", (fragment, index) => {
    load("# Intro\n\n## Intro\n\n### Déjà vu!\n");
    const headings = [...page.pane.editorEl.querySelectorAll("h1, h2, h3")];
    const scrolled = [];
    for (const heading of headings) heading.scrollIntoView = () => scrolled.push(heading);
    expect(page.setup.scroll_to_heading(page.pane.editorEl, fragment)).toBe(index !== null);
    expect(scrolled).toEqual(index === null ? [] : [headings[index]]);
  });
});

describe("links", () => {
  const click = (element, modifiers = {}) => {
    const event = new MouseEvent("click", { bubbles: true, cancelable: true, ...modifiers });
    element.dispatchEvent(event);
    return event;
  };

  it("follows a link only with Ctrl or Meta held", async () => {
    load("# Intro\n\n[go](#intro)\n");
    const heading = page.pane.editorEl.querySelector("h1");
    const link = page.pane.editorEl.querySelector("a");
    const scrolled = vi.fn();
    heading.scrollIntoView = scrolled;
    expect(click(link).defaultPrevented).toBe(false);
    expect(scrolled).not.toHaveBeenCalled();
    expect(click(link, { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(click(link, { metaKey: true }).defaultPrevented).toBe(true);
    expect(scrolled).toHaveBeenCalledTimes(2);
  });

  it("follows the link pressed even when the release lands beside it", () => {
    load("# Intro\n\ntext [go](#intro)\n");
    const heading = page.pane.editorEl.querySelector("h1");
    const link = page.pane.editorEl.querySelector("a");
    const scrolled = vi.fn();
    heading.scrollIntoView = scrolled;
    link.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, ctrlKey: true }));
    click(link.parentElement, { ctrlKey: true });
    expect(scrolled).toHaveBeenCalledTimes(1);
    page.pane.editorEl.querySelector("p").dispatchEvent(new MouseEvent("mousedown", { bubbles: true, ctrlKey: true }));
    click(link.parentElement, { ctrlKey: true });
    expect(scrolled).toHaveBeenCalledTimes(1);
  });

  it("opens mail addresses through the shell and tells an unsaved document to be saved first", async () => {
    page.pane.path = null;
    page.native.table["plugin:opener|open_url"] = () => null;
    load("[mail](MAILTO:a@example.com) [rel](other.md) [web](https://example.com)\n");
    const [mail, relative, web] = page.pane.editorEl.querySelectorAll("a");
    click(mail, { ctrlKey: true });
    await vi.waitFor(() => expect(page.native.args_of("plugin:opener|open_url")).toEqual([{ url: "MAILTO:a@example.com" }]));
    click(relative, { ctrlKey: true });
    await settle();
    const toast = document.getElementById("toast");
    expect([toast.textContent, toast.dataset.kind]).toEqual(["Save the document first to follow relative links", "error"]);
    page.native.table.browser_show = () => null;
    page.native.table.browser_close = () => null;
    click(web, { ctrlKey: true });
    await vi.waitFor(() => expect(page.native.args_of("browser_show").map((a) => a.url)).toEqual(["https://example.com"]));
    document.querySelector(".browser-cell .terminal-close").click();
  });
});

describe("the Insert table dialog", () => {
  const dialog = () => document.getElementById("table-dialog");
  const field = (id) => document.getElementById(id);

  async function answer(rows, cols) {
    const asked = page.setup.ask_table_size();
    expect(dialog().open).toBe(true);
    field("table-rows").value = rows;
    field("table-cols").value = cols;
    document.getElementById("table-form").requestSubmit();
    const size = await asked;
    expect(dialog().open).toBe(false);
    return size;
  }

  it.each([
    ["0", "3", { row: 1, col: 3 }],
    ["-3", "3", { row: 1, col: 3 }],
    ["", "", { row: 1, col: 1 }],
    ["999", "25", { row: 50, col: 20 }],
    ["2.6", "1.4", { row: 3, col: 1 }],
  ])("rows %j and columns %j give %j", async (rows, cols, size) => {
    expect(await answer(rows, cols)).toEqual(size);
  });

  it("keeps the fields from one opening to the next and answers null on Cancel or Escape", async () => {
    await answer("4", "5");
    let asked = page.setup.ask_table_size();
    expect([field("table-rows").value, field("table-cols").value]).toEqual(["4", "5"]);
    field("table-cancel").click();
    expect(await asked).toBeNull();
    asked = page.setup.ask_table_size();
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    expect(await asked).toBeNull();
    expect(dialog().open).toBe(false);
  });

  it.each([
    [1, 1, `Before${CARET}\n`, 1],
    [3, 4, `Bef${CARET}ore\n`, 1],
    [2, 2, `${CARET}Before\n`, 0],
    [2, 3, `${CARET}\n\nAfter\n`, 0],
  ])("inserts a table of %i rows and %i columns, the cursor in its first cell (%j)", async (row, col, text, index) => {
    const view = load(text);
    const { insert_table } = page.setup;
    const done = insert_table(page.pane);
    await vi.waitFor(() => expect(dialog().open).toBe(true));
    field("table-rows").value = String(row);
    field("table-cols").value = String(col);
    document.getElementById("table-form").requestSubmit();
    await done;
    const table = view.state.doc.child(index);
    expect(table.type.name).toBe("table");
    expect(table.childCount).toBe(row);
    expect(table.firstChild.type.name).toBe("table_header_row");
    expect(table.firstChild.childCount).toBe(col);
    const $cursor = view.state.selection.$from;
    expect($cursor.node(-1).type.name).toBe("table_header");
    expect($cursor.index(-2)).toBe(0);
    expect($cursor.index(-3)).toBe(0);
  });
});

describe("loading text", () => {
  it("leaves no undo step when opening with flush, one when replacing without", () => {
    const view = load("one\n");
    expect(undoDepth(view.state)).toBe(0);
    page.setup.load_pane_text(page.pane, "two\n", false);
    expect(written()).toBe("two\n");
    expect(undoDepth(view.state)).toBe(1);
    undo(view.state, view.dispatch);
    expect(written()).toBe("one\n");
    redo(view.state, view.dispatch);
    expect(written()).toBe("two\n");
  });

  it.each([
    ["CR LF", "a\r\nb\r\n\r\nc", "a\nb\n\nc\n"],
    ["lone CR", "a\rb\r\rc", "a\nb\n\nc\n"],
  ])("turns %s line ends into LF", (_name, text, markdown) => {
    page.setup.load_pane_text(page.pane, text, true);
    expect(written()).toBe(markdown);
  });

  it("groups typing within 250 ms into one undo step", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    try {
      const view = load("");
      type_text(view, "ab");
      vi.advanceTimersByTime(100);
      type_text(view, "c");
      vi.advanceTimersByTime(300);
      type_text(view, "d");
      undo(view.state, view.dispatch);
      expect(written()).toBe("abc\n");
      undo(view.state, view.dispatch);
      expect(written()).toBe("");
    } finally {
      vi.useRealTimers();
    }
  });

  it("writes an empty paragraph as nothing, not as a line break", () => {
    const view = load("a\n");
    view.dispatch(view.state.tr.insert(view.state.doc.content.size, view.state.schema.nodes.paragraph.create()));
    expect(block_names(view)).toEqual(["paragraph", "paragraph"]);
    expect(written()).toBe("a\n");
  });
});

describe("the commonmark preset", () => {
  it("is used without both entries of the empty-line plugin", () => {
    expect(commonmark_preset()).toHaveLength(commonmark.length - 2);
  });

  it("is used whole, with a warning, when the entries are not found", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const entries = [remarkPreserveEmptyLinePlugin.options, remarkPreserveEmptyLinePlugin.plugin];
    const changed = commonmark.filter((plugin) => !entries.includes(plugin));
    expect(commonmark_preset(changed)).toBe(changed);
    expect(warn).toHaveBeenCalledWith("velmo: remarkPreserveEmptyLinePlugin not removed from the commonmark preset");
  });
});

describe("the editor element", () => {
  it("keeps Tab in the editor", () => {
    load("text\n");
    const event = new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true });
    page.setup.editor_view(page.pane).dom.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    const with_ctrl = new KeyboardEvent("keydown", { key: "Tab", ctrlKey: true, bubbles: true, cancelable: true });
    page.pane.editorEl.dispatchEvent(with_ctrl);
    expect(with_ctrl.defaultPrevented).toBe(false);
  });

  it("puts the cursor at the document's end on a click below the text", () => {
    const view = load(`${CARET}one\n\ntwo\n`);
    page.pane.el.querySelector(".pane-scroller").dispatchEvent(new MouseEvent("click", { bubbles: true }));
    expect(view.state.selection.from).toBe(view.state.doc.content.size - 1);
  });

  it("hides HTML comments but keeps them in the document", () => {
    load("a <!-- note --> b\n");
    const html = page.pane.editorEl.querySelector('span[data-type="html"]');
    expect(html.dataset.value).toBe("<!-- note -->");
    expect(written()).toBe("a <!-- note --> b\n");
  });

  it.each([
    ["the same text", null, "Text *here*\n", false],
    ["a character more", null, "Text *here*!\n", true],
    ["one character replaced", null, "Text *hare*\n", true],
    ["the same text with its front matter", "t: 1", "---\nt: 1\n---\n\nText *here*\n", false],
    ["another front matter of the same length", "t: 2", "---\nt: 1\n---\n\nText *here*\n", true],
    ["the body without its front matter", "t: 1", "Text *here*\n", true],
  ])("tells %s apart without the whole text unless length and hash agree", (_name, front, text, differs) => {
    load("Text *here*");
    const write = page.pane.editor.ctx.get(serializerCtx);
    let whole = 0;
    const counting = Object.assign((doc) => (whole++, write(doc)), {
      measure: write.measure,
      measure_length: write.measure_length,
    });
    expect(text_differs(counting, page.view().state.doc, front, text)).toBe(differs);
    expect(whole).toBe(differs ? 0 : 1);
  });

  it("tells an empty document with front matter from its fences", () => {
    load("");
    const write = page.pane.editor.ctx.get(serializerCtx);
    expect(text_differs(write, page.view().state.doc, "", "---\n---\n")).toBe(false);
    expect(text_differs(write, page.view().state.doc, "", "---\n---\n\n")).toBe(true);
  });

  it("reports the full text with its front matter once the Markdown changes", async () => {
    const { pane, panes } = page;
    await panes.load_document(pane, "/a.md", "---\nt: 1\n---\n\nText\n");
    const view = page.setup.editor_view(pane);
    view.dispatch(view.state.tr.insertText("!", 5));
    await vi.waitFor(() => expect(pane.dirty).toBe(true));
    view.dispatch(view.state.tr.delete(5, 6));
    await vi.waitFor(() => expect(pane.dirty).toBe(false));
  });
});
