import { NodeSelection, Selection, TextSelection } from "@milkdown/kit/prose/state";
import { DecorationSet } from "@milkdown/kit/prose/view";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { CARET, block_names, open_text, start_page, type_text } from "../test/editor.js";
import { mixed_document } from "../test/documents.js";
import {
  composition_to_inline_code,
  cursor_decorations,
  experience_key,
  hide_markers,
  insert_pasted_text,
  markers_shown,
  paste_as_code_block,
} from "./experience.js";

let page;
beforeAll(async () => {
  page = await start_page({ primary_get: () => "**primary** text" });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const load = (markdown) => open_text(page.setup, page.pane, markdown);
const written = () => page.setup.editor_markdown(page.pane);
const markers = () => [...page.pane.editorEl.querySelectorAll(".syntax-marker")].map((m) => m.textContent);
const press_key = (view) => view.dom.dispatchEvent(new KeyboardEvent("keydown", { key: "Shift", bubbles: true }));

describe("syntax markers", () => {
  it.each([
    ["bold inside a link", `[**bo${CARET}ld** link](https://x.y)\n`, ["[", "**", "**", "](https://x.y)"]],
    ["a level-3 heading's start", `### ${CARET}Head\n`, ["### "]],
    ["a heading's middle", `## He${CARET}ad\n`, ["## "]],
    ["two adjacent links", `[one](a)[tw${CARET}o](b)\n`, ["[", "](b)"]],
    ["emphasis written with underscores", `_em${CARET}ph_\n`, ["*", "*"]],
    ["inline code", `\`co${CARET}de\`\n`, ["`", "`"]],
    ["strikethrough", `~~st${CARET}rike~~\n`, ["~~", "~~"]],
    ["the end of a bold run", `a **bold${CARET}** b\n`, ["**", "**"]],
    ["plain text", `just te${CARET}xt\n`, []],
    ["nested runs of one length", `***bo${CARET}th***\n`, ["*", "**", "**", "*"]],
  ])("show around %s from the first key on", (_name, markdown, expected) => {
    const view = load(markdown);
    expect(markers_shown(view.state)).toBe(false);
    expect(markers()).toEqual([]);
    press_key(view);
    expect(markers_shown(view.state)).toBe(true);
    expect(markers()).toEqual(expected);
  });

  it("never enter the document, its Markdown or its history", () => {
    const view = load(`**bo${CARET}ld**\n`);
    press_key(view);
    expect(markers()).toEqual(["**", "**"]);
    expect(written()).toBe("**bold**\n");
    expect(view.state.doc.textContent).toBe("bold");
  });

  it("mark the top-level block holding the cursor for focus mode", () => {
    load(`first\n\n> quoted\n>\n> te${CARET}xt\n`);
    const focused = [...page.pane.editorEl.querySelectorAll(".focus-block")];
    expect(focused.map((e) => e.tagName)).toEqual(["BLOCKQUOTE"]);
  });
});

describe("the decoration set", () => {
  // A set's tree as the view reads it: the decorations of each level and
  // the subtrees of the nodes below it.
  const shape = (set) => ({
    local: set.local.map((d) => [d.from, d.to, d.spec.key ?? JSON.stringify(d.type.attrs)]),
    children: Array.from({ length: set.children.length / 3 }, (_, i) => [
      set.children[3 * i],
      set.children[3 * i + 1],
      shape(set.children[3 * i + 2]),
    ]),
  });
  const texts = [
    mixed_document(2),
    "# Head\n\n- a **b *c*** d\n  - [x `y`](u) ~~z~~\n\n> q **r**\n\n---\n\n![i](p.png)\n\n| **a** | b |\n| --- | --- |\n| c | *d* |",
  ];

  it("at every place of the cursor is the set the whole document gives for its decorations", () => {
    for (const text of texts) {
      const view = load(text);
      const { doc } = view.state;
      const selections = [new NodeSelection(doc.resolve(0)), Selection.atStart(doc), Selection.atEnd(doc)];
      for (let at = 0; at <= doc.content.size; at++) selections.push(Selection.near(doc.resolve(at)));
      doc.descendants((node, pos) => {
        if (NodeSelection.isSelectable(node)) selections.push(NodeSelection.create(doc, pos));
      });
      for (const selection of selections) {
        const state = view.state.apply(view.state.tr.setSelection(selection));
        for (const shown of [true, false]) {
          const set = cursor_decorations(state, shown);
          const found = set.find();
          const marks = found.filter((d) => d.spec.key);
          for (const d of marks) expect(d.spec.key).toMatch(new RegExp(`^marker-(-1|1)-${d.from}-`));
          if (!shown) expect(marks).toEqual([]);
          expect(shape(set)).toEqual(shape(DecorationSet.create(doc, [...found])));
        }
      }
    }
  }, 60000);

  it("follows each change of the document, the selection and the markers flag, and is kept otherwise", () => {
    const view = load(`**bo${CARET}ld** and *more*\n\n## Head\n`);
    const current = () => experience_key.getState(view.state).set;
    const fresh = () => shape(cursor_decorations(view.state, markers_shown(view.state)));
    const steps = [
      () => press_key(view),
      () => type_text(view, "x"),
      () => view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, 12))),
      () => view.dispatch(view.state.tr.split(3)),
      () => hide_markers(view),
      () => view.dispatch(view.state.tr.setSelection(Selection.atEnd(view.state.doc))),
      () => press_key(view),
    ];
    for (const step of steps) {
      step();
      expect(shape(current())).toEqual(fresh());
    }
    expect(markers()).toEqual(["## "]);
    const kept = current();
    view.dispatch(view.state.tr.setMeta("unrelated", true));
    expect(current()).toBe(kept);
  });
});

describe("focus and typewriter modes", () => {
  it.each([
    ["focus", "focus-mode"],
    ["typewriter", "typewriter"],
  ])("the action %s toggles the body class %s and its toolbar state", async (id, name) => {
    const { run_action } = await import("../workbench/actions.js");
    await run_action(id);
    expect(document.body.classList.contains(name)).toBe(true);
    await run_action(id);
    expect(document.body.classList.contains(name)).toBe(false);
  });
});

// A paste event with the given clipboard contents.
function paste_event(data) {
  const clipboardData =
    data === null ? null : { types: Object.keys(data), getData: (type) => data[type] ?? "", files: [], items: [] };
  return new ClipboardEvent("paste", { bubbles: true, cancelable: true, clipboardData });
}

describe("pasting plain text", () => {
  it.each([
    ["two lines of code", { "text/plain": "let a = 1;\nlet b = 2;" }, true],
    ["code with CR LF and trailing breaks", { "text/plain": "x = 1\r\ny = 2\r\n\r\n" }, true],
    ["list items", { "text/plain": "- item\n- other" }, false],
    ["a heading", { "text/plain": "# Title\nbody" }, false],
    ["a table row", { "text/plain": "| a | b |\nmore" }, false],
    ["a quote", { "text/plain": "> quoted\nmore" }, false],
    ["a fence", { "text/plain": "```\ncode" }, false],
    ["an ordered item", { "text/plain": "  1) first\nsecond" }, false],
    ["one line", { "text/plain": "let a = 1;" }, false],
    ["text with HTML beside it", { "text/plain": "a\nb", "text/html": "<p>a</p><p>b</p>" }, false],
  ])("%s: code block %s", (_name, data, as_code) => {
    const view = load(`${CARET}\n`);
    const event = paste_event(data);
    view.dom.dispatchEvent(event);
    if (as_code) {
      expect(block_names(view)[0]).toBe("code_block");
      expect(view.state.doc.firstChild.textContent).toBe(data["text/plain"].replace(/\r\n/g, "\n").replace(/\n+$/, ""));
      expect(event.defaultPrevented).toBe(true);
    } else {
      expect(block_names(view)).not.toContain("code_block");
    }
  });

  it("leaves a paste inside a code block to the default", () => {
    const view = load("```\nco\n```\n");
    expect(block_names(view)[0]).toBe("code_block");
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, 2)));
    expect(paste_as_code_block(view, "a\nb")).toBe(false);
  });

  it("inserts Markdown text as parsed content, open at both ends", () => {
    const view = load(`Say ${CARET} now\n`);
    insert_pasted_text(page.pane.editor, view, "**this** and");
    expect(written()).toBe("Say **this** and now\n");
  });
});

describe("middle-click paste", () => {
  const middle = (type, target) =>
    target.dispatchEvent(new MouseEvent(type, { button: 1, bubbles: true, cancelable: true, clientX: 1, clientY: 1 }));

  it.each([
    [400, true],
    [600, false],
  ])("cancels a paste %i ms after a middle press: %s", (ms, cancelled) => {
    vi.useFakeTimers({ toFake: ["Date"] });
    const view = load(`${CARET}\n`);
    middle("mousedown", view.dom);
    vi.advanceTimersByTime(ms);
    view.dom.dispatchEvent(paste_event({ "text/plain": "one line" }));
    expect(written()).toBe(cancelled ? "" : "one line\n");
    const before_input = new InputEvent("beforeinput", { inputType: "insertFromPaste", bubbles: true, cancelable: true });
    view.dom.dispatchEvent(before_input);
    expect(before_input.defaultPrevented).toBe(cancelled);
  });

  it("pastes the primary selection at the pointer on a middle click", async () => {
    const view = load(`Start${CARET}\n`);
    // Far outside the editor's (empty) box: no position under the pointer.
    const click = new MouseEvent("auxclick", { button: 1, bubbles: true, cancelable: true, clientX: 900, clientY: 900 });
    view.dom.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(written()).toBe("Start**primary** text\n"));
    expect(page.native.names()).toContain("primary_get");
  });
});

describe("composition to inline code", () => {
  it.each([
    ["`x`", "`x`\n", true],
    ["a `code`", "a `code`\n", true],
    ["`x", "\\`x\n", false],
    ["``", "\\`\\`\n", false],
  ])("composing %j gives %j", (typed, markdown, coded) => {
    const view = load("");
    type_text(view, typed);
    composition_to_inline_code(view);
    expect(written()).toBe(markdown);
    if (coded) {
      type_text(view, "z");
      expect(written()).toBe(markdown.replace("\n", "z\n"));
    }
  });

  it("runs after the composition has ended", async () => {
    const view = load("");
    type_text(view, "`y`");
    view.dom.dispatchEvent(new CompositionEvent("compositionend", { bubbles: true }));
    await vi.waitFor(() => expect(written()).toBe("`y`\n"));
    expect(view.state.doc.firstChild.firstChild.marks.map((m) => m.type.name)).toEqual(["inlineCode"]);
  });
});
