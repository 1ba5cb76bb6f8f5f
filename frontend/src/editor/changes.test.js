import { beforeAll, describe, expect, it } from "vitest";
import { CARET, open_text, start_page } from "../test/editor.js";
import { change_tracker } from "./changes.js";
import { search_key } from "./find.js";
import { opening_key } from "./large.js";
import { insert_typed_text } from "./typing.js";

let page;
beforeAll(async () => {
  page = await start_page();
});

const TEXT = "# One\n\nfirst\n\nsecond\n\n## Two\n\nthird\n";

// A fresh tracker fed the transactions of `edits`, each made on the
// document the one before left.
function change_of(edits) {
  const view = page.setup.editor_view(page.pane);
  page.setup.load_pane_text(page.pane, TEXT, true);
  const tracker = change_tracker();
  let state = view.state;
  for (const edit of edits) {
    const tr = edit(state);
    tracker.record(tr);
    state = state.apply(tr);
  }
  return tracker.take(state.doc);
}

const block_start = (state, index) => {
  let pos = 0;
  for (let i = 0; i < index; i++) pos += state.doc.child(i).nodeSize;
  return pos;
};

describe("change_tracker", () => {
  it.each([
    ["typing in a paragraph", [(s) => s.tr.insertText("x", block_start(s, 1) + 2)], { from: 1, to: 2 }, false],
    ["typing in a heading", [(s) => s.tr.insertText("x", block_start(s, 3) + 2)], { from: 3, to: 4 }, true],
    [
      "two edits apart, the first mapped through the second",
      [(s) => s.tr.insertText("x", block_start(s, 1) + 1), (s) => s.tr.insertText("y", block_start(s, 4) + 1)],
      { from: 1, to: 5 },
      false,
    ],
    ["deleting a heading", [(s) => s.tr.delete(block_start(s, 3), block_start(s, 4))], { from: 3, to: 4 }, true],
    ["nothing", [], { from: 0, to: 0 }, false],
    [
      "a part appended while the document opens, and typing after it",
      [
        (s) => s.tr.insert(s.doc.content.size, s.schema.nodes.heading.create(null, s.schema.text("h"))).setMeta(opening_key, true),
        (s) => s.tr.insertText("x", block_start(s, 1) + 1),
      ],
      { from: 1, to: 2 },
      false,
    ],
  ])("%s", (_name, edits, blocks, headings) => {
    expect(change_of(edits)).toEqual({ blocks, headings });
  });
});

describe("insert_typed_text", () => {
  const type = (text, char) => {
    const view = open_text(page.setup, page.pane, text);
    const handled = insert_typed_text(view, char);
    return { handled, markdown: page.setup.editor_markdown(page.pane) };
  };

  it.each([
    ["at the cursor", `Some te${CARET}xt`, "x", true, "Some texxt\n"],
    ["with the marks typed text takes", `Some **bo${CARET}ld**`, "x", true, "Some **boxld**\n"],
    ["through the input rules", `#${CARET}`, " ", true, "#\n"],
    ["not in a code block", `\`\`\`\nco${CARET}de\n\`\`\``, "x", false, "```\ncode\n```\n"],
  ])("inserts %s", (_name, text, char, handled, markdown) => {
    expect(type(text, char)).toEqual({ handled, markdown });
  });
});

describe("typing while the web view checks spelling", () => {
  const key = (view, char) => view.someProp("handleKeyPress", (f) => f(view, { charCode: char.codePointAt(0) })) ?? false;

  // The text block's page text and the document's agree after each key,
  // whether the character went into the page's text node first or not.
  it.each([
    ["in plain text", `Some te${CARET}xt`, "xy", "Some texyxt\n", true],
    ["inside bold", `Some **bo${CARET}ld**`, "xy", "Some **boxyld**\n", true],
    ["at bold's end", `Some **bold**${CARET} end`, "xy", "Some **boldxy** end\n", true],
    ["after an inline formula", `Some $x$${CARET} end`, "xy", "Some $x$xy end\n", false],
    ["at a search highlight's end", `Some ab${CARET}cd ab`, "xy", "Some abxycd ab\n", true, "ab"],
    ["inside a search highlight", `Some a${CARET}bcd ab`, "xy", "Some axybcd ab\n", true, "ab"],
  ])("types %s as the view shows it", (_name, text, typed, markdown, only_text, query = "") => {
    const view = open_text(page.setup, page.pane, text);
    view.dispatch(view.state.tr.setMeta(search_key, { query }));
    view.dom.spellcheck = true;
    try {
      for (const char of typed) expect(key(view, char)).toBe(true);
      const { $from } = view.state.selection;
      const block = view.nodeDOM($from.before());
      if (only_text) expect(block.textContent).toBe($from.parent.textContent);
      expect(page.setup.editor_markdown(page.pane)).toBe(markdown);
    } finally {
      delete view.dom.spellcheck;
      view.dispatch(view.state.tr.setMeta(search_key, { query: "" }));
    }
  });

  it("puts a letter into the page's text node instead of replacing its text", () => {
    const view = open_text(page.setup, page.pane, `Some te${CARET}xt`);
    view.dom.spellcheck = true;
    try {
      const node = view.domAtPos(view.state.selection.from).node;
      let replaced = 0;
      const own = Object.getOwnPropertyDescriptor(Node.prototype, "nodeValue");
      Object.defineProperty(node, "nodeValue", {
        configurable: true,
        get: () => own.get.call(node),
        set: (value) => {
          replaced++;
          own.set.call(node, value);
        },
      });
      expect(key(view, "x")).toBe(true);
      expect(node.data).toBe("Some texxt");
      expect(replaced).toBe(0);
    } finally {
      delete view.dom.spellcheck;
    }
  });

  it("leaves a character that ends a word to the browser, and only then", () => {
    const view = open_text(page.setup, page.pane, `Some te${CARET}xt`);
    expect(key(view, " ")).toBe(true);
    view.dom.spellcheck = true;
    try {
      expect([" ", ",", "'", "x", "è", "3"].map((char) => key(view, char))).toEqual([false, false, false, true, true, true]);
    } finally {
      delete view.dom.spellcheck;
    }
  });
});

describe("the editor's modules", () => {
  it("import nothing from the workbench: it hears them through the pane's listener", async () => {
    const { readdirSync, readFileSync } = await import("node:fs");
    const { join } = await import("node:path");
    const folder = join(process.cwd(), "src/editor");
    const reaching = readdirSync(folder)
      .filter((name) => name.endsWith(".js") && !name.endsWith(".test.js"))
      .filter((name) => /(from\s+|import\()["']\.\.\/workbench\//.test(readFileSync(join(folder, name), "utf8")));
    expect(reaching).toEqual([]);
  });
});
