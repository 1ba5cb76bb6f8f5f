import { parserCtx } from "@milkdown/kit/core";
import { TextSelection } from "@milkdown/kit/prose/state";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { EXAMPLES, mixed_document } from "../test/documents.js";
import { install_fake_native } from "../test/fake_native.js";
import { load_page } from "../test/page.js";
import { count_words, status_text } from "./status.js";

describe("status_text", () => {
  it.each([
    ["", "", "0 words  ·  0 characters"],
    ["one two", "", "2 words  ·  7 characters"],
    ["one two", "two", "1 selected (3 characters)  ·  2 words  ·  7 characters"],
    ["one two", " ", "2 words  ·  7 characters"],
    ["one", "", "1 word  ·  3 characters"],
    ["  a\tb\nc\u00a0d\u3000e  ", "", "5 words  ·  13 characters"],
    ["😀 é", "😀", "1 selected (2 characters)  ·  2 words  ·  4 characters"],
  ])("%j with %j selected reads %j", (text, selected, expected) => {
    expect(status_text(text, selected)).toBe(expected);
  });

  it("counts a megabyte of words", () => {
    expect(count_words("word ".repeat(200_000))).toBe(200_000);
  });
});

describe("the status bar", () => {
  let panes;
  let setup;
  let status;
  const text = () => document.getElementById("status-text").textContent;

  beforeEach(async () => {
    vi.resetModules();
    load_page();
    install_fake_native({ initial_file: () => null });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await (await import("./start.js")).start();
    panes = await import("./panes.js");
    setup = await import("../editor/setup.js");
    status = await import("./status.js");
  });

  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("starts empty and shows the version", async () => {
    expect(text()).toBe("0 words  ·  0 characters");
    await vi.waitFor(() => expect(document.getElementById("status-version").textContent).toBe("v0.6.0 (test)"));
  });

  it("counts the editor's text and selection, blocks apart and a hard break as a blank", async () => {
    const pane = panes.active_pane();
    await panes.load_document(pane, null, "one two\n\nthree  \nfour");
    const view = setup.editor_view(pane);
    status.refresh_status();
    expect(text()).toBe("4 words  ·  18 characters");
    const at = view.state.doc.textContent.indexOf("two") + 1;
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, at, at + 3)));
    status.refresh_status();
    expect(text()).toBe("1 selected (3 characters)  ·  4 words  ·  18 characters");
  });

  it("counts the source text area in source mode", async () => {
    const pane = panes.active_pane();
    pane.sourceMode = true;
    pane.sourceEl.value = "# a b";
    pane.sourceEl.setSelectionRange(2, 5);
    status.refresh_status();
    expect(text()).toBe("2 selected (3 characters)  ·  3 words  ·  5 characters");
  });

  it("refreshes 200 ms after the last request", async () => {
    vi.useFakeTimers();
    const pane = panes.active_pane();
    pane.sourceMode = true;
    pane.sourceEl.value = "a b";
    pane.sourceEl.dispatchEvent(new Event("keyup"));
    vi.advanceTimersByTime(150);
    pane.sourceEl.dispatchEvent(new Event("keyup"));
    vi.advanceTimersByTime(199);
    expect(text()).toBe("0 words  ·  0 characters");
    vi.advanceTimersByTime(1);
    expect(text()).toBe("2 words  ·  3 characters");
  });

  // What the status bar showed when it read the whole text.
  const whole_text_status = (doc, selection) =>
    status.status_text(
      doc.textBetween(0, doc.content.size, "\n", " "),
      selection.empty ? "" : doc.textBetween(selection.from, selection.to, "\n", " "),
    );
  const text_of = (doc, from, to) => {
    const text = doc.textBetween(from, to, "\n", " ");
    return { words: status.count_words(text), characters: text.length };
  };

  it("counts every document and range as the text between them reads", () => {
    const parse = panes.active_pane().editor.ctx.get(parserCtx);
    const { schema } = setup.editor_view(panes.active_pane()).state;
    const empty_paragraphs = schema.topNodeType.create(null, [
      schema.nodes.paragraph.create(),
      schema.nodes.paragraph.create(null, schema.text("a b")),
      schema.nodes.paragraph.create(),
      schema.nodes.hr.create(),
      schema.nodes.paragraph.create(),
    ]);
    const texts = [...EXAMPLES, mixed_document(3), "one two\n\nthree  \nfour", "![a](b.png)\n\n---\n\nx![c](d.png)y"];
    for (const doc of [...texts.map(parse), empty_paragraphs]) {
      const size = doc.content.size;
      expect(status.text_counts(doc, 0, size)).toEqual(text_of(doc, 0, size));
      for (let at = 0; at < size; at++) {
        for (const [from, to] of [[at, at + 1], [at, size], [0, at + 1]]) {
          expect(status.text_counts(doc, from, to), `${JSON.stringify(doc.toJSON())} ${from}-${to}`).toEqual(text_of(doc, from, to));
        }
      }
    }
  }, 60000);

  it("reads again only the changed blocks, and shows what the whole text gives", async () => {
    const pane = panes.active_pane();
    await panes.load_document(pane, null, mixed_document(5));
    const view = setup.editor_view(pane);
    const fragment = Object.getPrototypeOf(view.state.doc.content);
    const read = vi.spyOn(fragment, "textBetween");
    const refresh = () => {
      read.mockClear();
      status.refresh_status();
      const reads = read.mock.calls.length;
      expect(text()).toBe(whole_text_status(view.state.doc, view.state.selection));
      return reads;
    };
    refresh();
    const paragraph = view.state.doc.child(1);
    const inside = view.state.doc.child(0).nodeSize + 3;
    expect(paragraph.type.name).toBe("paragraph");
    const edits = [
      ["typing a word", (tr) => tr.insertText(" more words", inside), 1],
      ["splitting the paragraph", (tr) => tr.split(inside + 2), 2],
      ["joining it again", (tr) => tr.join(inside + 3), 1],
      ["deleting a block", (tr) => tr.delete(0, tr.doc.child(0).nodeSize), 0],
      ["selecting across blocks", (tr) => tr.setSelection(TextSelection.create(tr.doc, 3, tr.doc.content.size - 3)), 2],
      ["deleting the selection", (tr) => tr.deleteSelection(), 1],
      ["moving the cursor", (tr) => tr.setSelection(TextSelection.create(tr.doc, 2)), 0],
    ];
    for (const [name, edit, reads] of edits) {
      view.dispatch(edit(view.state.tr));
      expect(refresh(), name).toBe(reads);
    }
  });
});
