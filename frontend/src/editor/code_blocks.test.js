import { EditorState } from "@codemirror/state";
import { EditorView, runScopeHandlers } from "@codemirror/view";
import { languages as language_data } from "@codemirror/language-data";
import { afterEach, describe, expect, it, vi } from "vitest";
import { escape_html_text, set_mermaid_loader_for_testing } from "../output/prerender.js";
import { code_block_extensions, code_languages, render_code_preview } from "./code_blocks.js";

const language = (name) => code_languages.find((l) => l.name === name);

// A code block's editor on its own: the block's extensions and its language.
async function code_view(name, doc, anchor = 0, head = anchor) {
  const support = name ? await language(name).load() : [];
  return new EditorView({
    state: EditorState.create({ doc, selection: { anchor, head }, extensions: [code_block_extensions(), support] }),
    parent: document.body,
  });
}

// Shifted letters are matched by their key code, as in a browser.
function press(view, key, modifiers = {}) {
  const keyCode = key.length === 1 ? key.toUpperCase().charCodeAt(0) : { ArrowUp: 38, ArrowDown: 40 }[key];
  const event = new KeyboardEvent("keydown", { key, keyCode, bubbles: true, cancelable: true, ...modifiers });
  return runScopeHandlers(view, event, "editor");
}

describe("the language list", () => {
  it("has language-data's entries with our PHP for theirs, then Mermaid", async () => {
    expect(code_languages).toHaveLength(language_data.length + 1);
    const php = code_languages.filter((l) => l.name === "PHP");
    expect(php).toHaveLength(1);
    expect(php[0].extensions).toEqual(["php", "php3", "php4", "php5", "php7", "phtml"]);
    expect(code_languages.at(-1).name).toBe("Mermaid");
    expect(code_languages.at(-1).alias).toContain("mermaid");
  });

  it("PHP colours code without an opening tag", async () => {
    const view = await code_view("PHP", "function f() { return 1; }");
    const { ensureSyntaxTree } = await import("@codemirror/language");
    const names = [];
    // The parser works in time slices: on a busy machine the first slice
    // can end before the function, so the whole tree is asked for.
    ensureSyntaxTree(view.state, view.state.doc.length, 10000).iterate({ enter: (n) => void names.push(n.name) });
    expect(names).toContain("FunctionDefinition");
    view.destroy();
  });
});

describe("keys in a code block", () => {
  it.each([
    ["the last line, without a break", "a\nb", 3, 2, 3],
    ["a middle line, with its break", "a\nbc\nd", 3, 2, 5],
  ])("Mod-x with nothing selected cuts %s", async (_what, doc, cursor, from, to) => {
    const cut = vi.fn(() => true);
    document.execCommand = cut;
    const view = await code_view(null, doc, cursor);
    expect(press(view, "x", { ctrlKey: true })).toBe(true);
    expect(cut).toHaveBeenCalledWith("cut");
    expect([view.state.selection.main.from, view.state.selection.main.to]).toEqual([from, to]);
    view.destroy();
  });

  it("Mod-x with a selection is the ordinary cut", async () => {
    const view = await code_view(null, "abc", 0, 2);
    expect(press(view, "x", { ctrlKey: true })).toBe(false);
    view.destroy();
  });

  it.each([
    ["YAML", "a: 1\nb: 2", "# a: 1\n# b: 2"],
    ["CSS", "a {}\nb {}", "/* a {}\nb {} */"],
  ])("Mod-Shift-c comments %s lines", async (name, doc, commented) => {
    const view = await code_view(name, doc, 1, doc.length - 1);
    expect(press(view, "C", { ctrlKey: true, shiftKey: true })).toBe(true);
    expect(view.state.doc.toString()).toBe(commented);
    view.destroy();
  });

  it("Mod-Shift-c is not handled where the language has no comments", async () => {
    const view = await code_view(null, "plain");
    expect(press(view, "C", { ctrlKey: true, shiftKey: true })).toBe(false);
    view.destroy();
  });

  it("reindent: one change, blank lines emptied, right lines untouched", async () => {
    const view = await code_view("JSON", '{\n  "a": [\n1,\n      \n        2\n  ]\n}');
    const dispatch = vi.spyOn(view, "dispatch");
    expect(press(view, "f", { ctrlKey: true, altKey: true })).toBe(true);
    expect(view.state.doc.toString()).toBe('{\n  "a": [\n    1,\n\n    2\n  ]\n}');
    expect(dispatch).toHaveBeenCalledTimes(1);
    const touched = [];
    dispatch.mock.calls[0][0].changes.forEach((c) => touched.push(c.from));
    expect(touched).toEqual([11, 14, 21]);
    // Already right: nothing dispatched, still handled.
    expect(press(view, "F", { altKey: true, shiftKey: true })).toBe(true);
    expect(dispatch).toHaveBeenCalledTimes(1);
    view.destroy();
  });

  it("moves and copies lines", async () => {
    const view = await code_view(null, "a\nb", 2);
    press(view, "ArrowUp", { altKey: true, shiftKey: true });
    expect(view.state.doc.toString()).toBe("b\na");
    press(view, "ArrowDown", { ctrlKey: true, shiftKey: true });
    expect(view.state.doc.toString()).toBe("b\nb\na");
    view.destroy();
  });

  it("the code is never spell-checked", async () => {
    const view = await code_view("Python", "def f(): pass");
    expect(view.contentDOM.getAttribute("spellcheck")).toBe("false");
    view.destroy();
  });
});

describe("the diagram preview", () => {
  let mermaid;
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  afterEach(() => set_mermaid_loader_for_testing(() => import("mermaid").then((m) => m.default)));

  function fake_mermaid(render) {
    mermaid = { initialize: vi.fn(), render: vi.fn(render) };
    set_mermaid_loader_for_testing(async () => mermaid);
  }

  it.each(["Mermaid", "mermaid", " MERMAID "])("%s renders, later, into the preview", async (name) => {
    fake_mermaid(async (id) => ({ svg: `<svg id="${id}"></svg>` }));
    const apply = vi.fn();
    expect(render_code_preview(name, "graph TD; A-->B", apply)).toBeUndefined();
    await settle();
    await settle();
    expect(apply).toHaveBeenCalledWith('<div class="mermaid-diagram"><svg id="velmo-mermaid-1"></svg></div>');
    expect(mermaid.initialize).toHaveBeenCalledTimes(1);
    expect(mermaid.initialize.mock.calls[0][0]).toMatchObject({
      startOnLoad: false,
      securityLevel: "strict",
      htmlLabels: false,
      flowchart: { htmlLabels: false },
      suppressErrorRendering: true,
    });
  });

  it.each([
    ["mermaid", "  \n"],
    ["python", "graph TD; A-->B"],
    ["", "graph"],
  ])("%s with %j has no preview", (name, code) => {
    fake_mermaid(async () => ({ svg: "" }));
    expect(render_code_preview(name, code, vi.fn())).toBeNull();
    expect(mermaid.render).not.toHaveBeenCalled();
  });

  it("a failing diagram shows its message as text", async () => {
    fake_mermaid(async () => {
      throw new Error('Parse error: expected "<end>" & more');
    });
    const apply = vi.fn();
    render_code_preview("mermaid", "graph <", apply);
    await settle();
    await settle();
    expect(apply).toHaveBeenCalledWith(
      '<div class="mermaid-error">Parse error: expected &quot;&lt;end&gt;&quot; &amp; more</div>',
    );
  });

  it("numbers renderings one after another", async () => {
    fake_mermaid(async (id) => ({ svg: id }));
    const ids = [];
    render_code_preview("mermaid", "a", (v) => ids.push(v));
    render_code_preview("mermaid", "b", (v) => ids.push(v));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(ids).toEqual([
      '<div class="mermaid-diagram">velmo-mermaid-1</div>',
      '<div class="mermaid-diagram">velmo-mermaid-2</div>',
    ]);
  });

  it("escape_html_text escapes an entity again", () => {
    expect(escape_html_text('&lt;"')).toBe("&amp;lt;&quot;");
    expect(escape_html_text("a > b")).toBe("a &gt; b");
  });
});
