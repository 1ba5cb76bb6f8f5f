import { remarkCtx, schemaCtx } from "@milkdown/kit/core";
import { Selection } from "@milkdown/kit/prose/state";
import { ParserState, SerializerState } from "@milkdown/kit/transformer";
import { redo, undo, undoDepth } from "@milkdown/kit/prose/history";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { EXAMPLES, mixed_document } from "../test/documents.js";
import { start_page, type_text } from "../test/editor.js";
import { listener_of, register_listener } from "./changes.js";
import { OPENING_SIZE, block_writer, markdown_parts, opening_parts, parse_in_parts } from "./large.js";
import { text_sum } from "./text_sum.js";

let page;
let parse_whole;
let write_whole;
beforeAll(async () => {
  page = await start_page();
  const { ctx } = page.pane.editor;
  parse_whole = ParserState.create(ctx.get(schemaCtx), ctx.get(remarkCtx));
  write_whole = SerializerState.create(ctx.get(schemaCtx), ctx.get(remarkCtx));
});

describe("markdown_parts", () => {
  it.each([
    ["a new block at the margin after a blank line", "a\n\n# b\n\nc", ["a\n", "# b\n", "c"]],
    ["blank lines first", "\n\na\n\nb", ["\n\na\n", "b"]],
    ["no blank line before", "a\n# b", ["a\n# b"]],
    ["an indented line", "a\n\n    b\n\n c", ["a\n\n    b\n\n c"]],
    ["list items after a blank line", "- a\n\n- b\n\n1. c\n\n2) d", ["- a\n\n- b\n\n1. c\n\n2) d"]],
    ["inside fenced code", "```\na\n\nb\n```\n\nc", ["```\na\n\nb\n```\n", "c"]],
    ["a longer closing fence", "~~~~\na\n~~~\n\nb\n~~~~~\n\nc", ["~~~~\na\n~~~\n\nb\n~~~~~\n", "c"]],
    ["inside a formula", "$$\nx\n\ny\n$$\n\nc", ["$$\nx\n\ny\n$$\n", "c"]],
    ["backticks after a fence's backticks are code in a paragraph", "```a```\n\nb", ["```a```\n", "b"]],
    ["an unclosed fence", "a\n\n```\nb\n\nc", ["a\n", "```\nb\n\nc"]],
    ["after a fence that may be a list item's", "a\n\nb\n\n  ```\n\nc\n\nd", ["a\n", "b\n\n  ```\n\nc\n\nd"]],
    ["after a line that may open HTML", "a\n\n<div>\n\nb\n\nc", ["a\n", "<div>\n\nb\n\nc"]],
    ["with a definition anywhere", "a\n\n[x]: /u\n\nb", ["a\n\n[x]: /u\n\nb"]],
  ])("%s", (_name, text, parts) => {
    expect(markdown_parts(text, 1)).toEqual(parts);
  });

  it("keeps a text no longer than a part whole", () => {
    expect(markdown_parts("a\n\nb", 4)).toEqual(["a\n\nb"]);
    expect(markdown_parts("aaaa\n\nb\n\nc", 4)).toEqual(["aaaa\n", "b\n\nc"]);
  });
});

describe("parse_in_parts", () => {
  const same_document = (text) => {
    const whole = parse_whole(text);
    const parted = parse_in_parts(parse_whole, text, 1);
    expect(parted.toJSON()).toEqual(whole.toJSON());
  };

  it("reads every CommonMark example as the whole text does", () => {
    for (const text of EXAMPLES) same_document(text);
  }, 60000);

  it("reads the examples one after the other as the whole text does", () => {
    // Without those that keep the text whole or uncut from some line on,
    // the rest together put almost every construct before every other one.
    const uncut = /\]:|^ {0,3}<|^ {2,3}(?:```|~~~|\$\$)/m;
    const texts = EXAMPLES.filter((text) => !uncut.test(text));
    const joined = texts.join("\n\n");
    expect(markdown_parts(joined, 1).length).toBeGreaterThan(50);
    same_document(joined);
  }, 60000);

  it("reads a long mixed document as the whole text does, and the editor opens it so", () => {
    const text = mixed_document(100);
    expect(markdown_parts(text).length).toBeGreaterThan(1);
    same_document(text);
    page.setup.load_pane_text(page.pane, text, true);
    return until_loaded().then(() => expect(page.view().state.doc.toJSON()).toEqual(parse_whole(text).toJSON()));
  }, 60000);
});

const until_loaded = async () => {
  while (!page.setup.pane_loaded(page.pane)) await new Promise((resolve) => setTimeout(resolve, 0));
};

describe("opening in steps", () => {
  const text = mixed_document(150);
  let whole;
  beforeAll(() => {
    whole = parse_whole(text).toJSON();
  });

  it("cuts a long text into a first screenful and parts that give the text again", () => {
    const { first, rest } = opening_parts(text);
    expect(first.length).toBeGreaterThanOrEqual(OPENING_SIZE);
    expect(first.length).toBeLessThan(text.length / 4);
    expect(`${first}\n${rest.text.slice(rest.at)}`).toBe(text);
    const parts = [...rest.ranges].map(([from, to]) => text.slice(from, to));
    expect(parts.length).toBeGreaterThan(2);
    expect([first, ...parts].join("\n")).toBe(text);
    expect(opening_parts("# a\n\nb")).toEqual({ first: "# a\n\nb", rest: null });
  });

  it("shows the first part at once, keeps the rest in the text, then holds the whole document outside the undo history", async () => {
    const listener = listener_of(page.pane);
    const loaded = vi.fn(listener.loaded);
    register_listener(page.pane, { ...listener, loaded });
    try {
      await page.panes.load_document(page.pane, null, text);
      expect(page.setup.pane_loaded(page.pane)).toBe(false);
      expect(page.view().state.doc.childCount).toBeLessThan(whole.content.length / 4);
      expect(parse_whole(page.setup.pane_text(page.pane)).toJSON()).toEqual(whole);
      await until_loaded();
      const { state } = page.view();
      expect(state.doc.toJSON()).toEqual(whole);
      expect(undoDepth(state)).toBe(0);
      const written = write_whole(parse_whole(text));
      expect(page.setup.pane_text(page.pane)).toBe(written);
      expect(loaded).toHaveBeenCalledTimes(1);
      expect(loaded).toHaveBeenCalledWith({ text: written });
      expect(page.pane.savedMarkdown).toBe(written);
      expect(page.pane.dirty).toBe(false);
    } finally {
      register_listener(page.pane, listener);
    }
  }, 60000);

  it("keeps what is typed while the rest comes in, and undoes only that", async () => {
    page.setup.load_pane_text(page.pane, text, true);
    const view = page.view();
    view.dispatch(view.state.tr.setSelection(Selection.atStart(view.state.doc)));
    type_text(view, "Typed ");
    await until_loaded();
    const expected = parse_whole(`## Typed Section 0${text.slice("## Section 0".length)}`);
    expect(view.state.doc.toJSON()).toEqual(expected.toJSON());
    undo(view.state, view.dispatch);
    expect(view.state.doc.toJSON()).toEqual(whole);
    redo(view.state, view.dispatch);
    expect(view.state.doc.toJSON()).toEqual(expected.toJSON());
  }, 60000);

  it("stops when another text is loaded", async () => {
    page.setup.load_pane_text(page.pane, text, true);
    page.setup.load_pane_text(page.pane, "Other *text*", true);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(page.setup.pane_loaded(page.pane)).toBe(true);
    expect(page.setup.pane_text(page.pane)).toBe("Other *text*\n");
  });
});

describe("block_writer", () => {
  const write = () => block_writer(write_whole);

  it("writes every CommonMark example, and all of them together, as the whole document is written", () => {
    for (const text of [...EXAMPLES, EXAMPLES.join("\n\n"), mixed_document(20)]) {
      const doc = parse_whole(text);
      const writer = write();
      expect(writer(doc)).toBe(write_whole(doc));
      expect(writer.measure(doc)).toEqual(text_sum(write_whole(doc)));
      expect(write().measure(doc), "measured before it is written").toEqual(text_sum(write_whole(doc)));
    }
  }, 60000);

  it.each([
    ["a last empty paragraph", ["a", ""]],
    ["two last empty paragraphs", ["a", "", ""]],
    ["empty paragraphs between and after", ["a", "", "b", ""]],
    ["only empty paragraphs", ["", ""]],
    ["an empty paragraph first", ["", "b"]],
  ])("writes %s as the whole document is written", (_name, texts) => {
    const { schema } = page.view().state;
    const doc = schema.topNodeType.create(
      null,
      texts.map((text) => schema.nodes.paragraph.create(null, text ? schema.text(text) : null)),
    );
    expect(write()(doc)).toBe(write_whole(doc));
    expect(write().measure(doc)).toEqual(text_sum(write_whole(doc)));
  });

  const BLOCKS = "# T\n\none\n\n- a\n- b\n\n* c\n\ntwo\n\n1. x\n\n> q\n\nthree\n\nfour\n\nfive";
  const paragraph = (schema, text) => schema.nodes.paragraph.create(null, schema.text(text));
  const list_of = (text) => parse_whole(text).firstChild;
  const edited = (blocks, at, removed, ...added) => [...blocks.slice(0, at), ...added, ...blocks.slice(at + removed)];
  it.each([
    ["typing in a paragraph", (b, s) => edited(b, 1, 1, paragraph(s, "one more"))],
    ["typing in a list of a run of lists", (b) => edited(b, 3, 1, list_of("* c and more"))],
    ["the paragraph between two lists taken out", (b) => edited(b, 4, 1)],
    ["a list put after a paragraph, before a run of lists", (b) => edited(b, 2, 0, list_of("+ new"))],
    ["a paragraph put into a run of lists", (b, s) => edited(b, 3, 0, paragraph(s, "between"))],
    ["the first block taken out", (b) => edited(b, 0, 1)],
    ["the last block changed", (b, s) => edited(b, b.length - 1, 1, paragraph(s, "five and more"))],
    ["the last block emptied", (b, s) => edited(b, b.length - 1, 1, s.nodes.paragraph.create())],
    ["an empty paragraph put last", (b, s) => [...b, s.nodes.paragraph.create()]],
  ])("measures the length after %s from the blocks that changed", (_name, edit) => {
    const writer = write();
    const doc = parse_whole(BLOCKS);
    const { schema } = doc.type;
    const blocks = [];
    doc.forEach((block) => blocks.push(block));
    expect(writer.measure_length(doc)).toBe(write_whole(doc).length);
    const changed = doc.type.create(doc.attrs, edit(blocks, schema));
    expect(writer.measure_length(changed)).toBe(write_whole(changed).length);
    const again = changed.copy(changed.content.replaceChild(1, paragraph(schema, "typed again")));
    expect(writer.measure_length(again)).toBe(write_whole(again).length);
    expect(writer.measure(again)).toEqual(text_sum(write_whole(again)));
  });

  it("keeps lists that follow each other apart", () => {
    const doc = parse_whole("- a\n- b\n\n\n* c\n\n1. d\n\n1) e\n\npara\n\n- f");
    const text = write()(doc);
    expect(text).toBe(write_whole(doc));
    expect(parse_whole(text).toJSON()).toEqual(doc.toJSON());
  });

  it("writes again only the changed block, to the text of the changed document", () => {
    const writer = write();
    const doc = parse_whole(mixed_document(5));
    writer(doc);
    let calls = 0;
    const counting = block_writer((d) => {
      calls++;
      return write_whole(d);
    });
    counting(doc);
    const { schema } = doc.type;
    const changed = doc.copy(doc.content.replaceChild(1, schema.nodes.paragraph.create(null, schema.text("New *text*"))));
    calls = 0;
    expect(counting(changed)).toBe(write_whole(changed));
    expect(calls).toBe(1);
    expect(writer(changed)).toBe(write_whole(changed));
  });
});

describe("writing", () => {
  it("writes the Markdown of an opened document once", () => {
    const { doc } = page.view().state.schema.nodes;
    const runner = doc.spec.toMarkdown.runner;
    let writes = 0;
    doc.spec.toMarkdown.runner = (...args) => {
      writes++;
      return runner(...args);
    };
    try {
      page.setup.load_pane_text(page.pane, "# Title\n\nSome *text*.", true);
      expect(page.setup.editor_markdown(page.pane)).toBe("# Title\n\nSome *text*.\n");
      expect(page.setup.pane_text(page.pane)).toBe("# Title\n\nSome *text*.\n");
      expect(writes).toBe(1);
    } finally {
      doc.spec.toMarkdown.runner = runner;
    }
  });
});
