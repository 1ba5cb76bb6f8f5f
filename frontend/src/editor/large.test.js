import { remarkCtx, schemaCtx } from "@milkdown/kit/core";
import { ParserState, SerializerState } from "@milkdown/kit/transformer";
import { beforeAll, describe, expect, it } from "vitest";
import { EXAMPLES, mixed_document } from "../test/documents.js";
import { start_page } from "../test/editor.js";
import { block_writer, markdown_parts, parse_in_parts } from "./large.js";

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
    expect(page.view().state.doc.toJSON()).toEqual(parse_whole(text).toJSON());
  }, 60000);
});

describe("block_writer", () => {
  const write = () => block_writer(write_whole);

  it("writes every CommonMark example, and all of them together, as the whole document is written", () => {
    for (const text of [...EXAMPLES, EXAMPLES.join("\n\n"), mixed_document(20)]) {
      const doc = parse_whole(text);
      expect(write()(doc)).toBe(write_whole(doc));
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
