import { NodeSelection } from "@milkdown/kit/prose/state";
import { beforeAll, describe, expect, it } from "vitest";
import { CARET, block_names, open_text, start_page, type_text } from "../test/editor.js";
import { settle } from "../test/page.js";
import { render_formula } from "./math.js";

let page;
beforeAll(async () => {
  page = await start_page();
});

const load = (markdown) => open_text(page.setup, page.pane, markdown);
const written = () => page.setup.editor_markdown(page.pane);

// Formula nodes of the document as [type, TeX], with "display" for an
// inline formula that is display math.
function formulas(view) {
  const found = [];
  view.state.doc.descendants((node) => {
    if (!node.type.name.startsWith("math_")) return;
    found.push(node.attrs.display ? [node.type.name, node.attrs.value, "display"] : [node.type.name, node.attrs.value]);
  });
  return found;
}

describe("formulas in Markdown", () => {
  it.each([
    ["Energy $E = mc^2$ here\n", [["math_inline", "E = mc^2"]]],
    ["$$\n\\int_0^1 x\\,dx\n$$\n", [["math_block", "\\int_0^1 x\\,dx"]]],
    ["Price \\$5 and \\$6\n", []],
    ["$$x$$\n", [["math_inline", "x", "display"]]],
    ["Sum $$a + b$$ and $c$, then $$\\frac{1}{2}$$\n", [
      ["math_inline", "a + b", "display"],
      ["math_inline", "c"],
      ["math_inline", "\\frac{1}{2}", "display"],
    ]],
    ["`$$x$$` and\n\n```\n$$y$$\n```\n", []],
  ])("reads %j and writes it back unchanged", (markdown, expected) => {
    expect(formulas(load(markdown))).toEqual(expected);
    expect(written()).toBe(markdown);
  });

  it("shows a formula between two dollars as display math, and one between single dollars inline", () => {
    load("$$x$$ and $y$\n");
    const [display, inline] = page.pane.editorEl.querySelectorAll(".math-node.math-inline .math-render");
    expect(display.querySelector(".katex-display")).not.toBeNull();
    expect(inline.querySelector(".katex")).not.toBeNull();
    expect(inline.querySelector(".katex-display")).toBeNull();
  });

  it("keeps a formula between two dollars display math when its TeX is edited", () => {
    const view = load("$$x$$\n");
    const node = page.pane.editorEl.querySelector(".math-inline");
    node.click();
    const field = node.querySelector(".math-source");
    field.value = "y^2";
    field.dispatchEvent(new Event("blur"));
    expect(formulas(view)).toEqual([["math_inline", "y^2", "display"]]);
    expect(written()).toBe("$$y^2$$\n");
  });
});

describe("typing formulas", () => {
  it.each([
    ["$x^2$", [["math_inline", "x^2"]]],
    ["a $x$", [["math_inline", "x"]]],
    ["$ x$", []],
    ["\\$x$", []],
    ["$$x$", []],
  ])("typing %j makes %j", (typed, expected) => {
    const view = load("");
    type_text(view, typed);
    expect(formulas(view)).toEqual(expected);
    if (expected.length) {
      expect(view.state.selection).toBeInstanceOf(NodeSelection);
      expect(view.state.selection.node.type.name).toBe("math_inline");
    }
  });

  it("renders the typed formula with KaTeX", () => {
    type_text(load(""), "$x^2$");
    const node = page.pane.editorEl.querySelector(".math-node.math-inline");
    expect(node.querySelector(".math-render .katex")).not.toBeNull();
    expect(node.querySelector(".math-source").hidden).toBe(true);
  });

  it("turns \"$$\" and a blank at a block's start into an empty formula block whose field opens", async () => {
    const view = load("");
    type_text(view, "$$ ");
    expect(block_names(view)[0]).toBe("math_block");
    expect(formulas(view)).toEqual([["math_block", ""]]);
    await settle();
    const node = page.pane.editorEl.querySelector(".math-node.math-block");
    expect(node.classList.contains("editing")).toBe(true);
    expect(document.activeElement).toBe(node.querySelector("textarea.math-source"));
  });

  it("takes the text after the cursor as the first line of the new block's TeX", async () => {
    const view = load(`${CARET}a + b\n`);
    type_text(view, "$$ ");
    expect(formulas(view)).toEqual([["math_block", "a + b"]]);
    await settle();
    expect(page.pane.editorEl.querySelector(".math-node.math-block").classList.contains("editing")).toBe(true);
  });

  it("leaves \"$$ \" inside a text alone", () => {
    const view = load(`a${CARET}\n`);
    type_text(view, "$$ ");
    expect(formulas(view)).toEqual([]);
  });
});

describe("the formula's field", () => {
  const open = (selector) => {
    const node = page.pane.editorEl.querySelector(selector);
    node.click();
    return [node, node.querySelector(".math-source")];
  };
  const key = (field, key, modifiers = {}) => {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...modifiers });
    field.dispatchEvent(event);
    return event;
  };

  it("keeps the edited TeX on Escape and puts the cursor after the formula", () => {
    const view = load("Say $x$ now\n");
    const [node, field] = open(".math-inline");
    expect(node.classList.contains("editing")).toBe(true);
    expect(field.value).toBe("x");
    field.value = "y^3";
    field.dispatchEvent(new Event("input"));
    expect(key(field, "Escape").defaultPrevented).toBe(true);
    expect(formulas(view)).toEqual([["math_inline", "y^3"]]);
    expect(node.classList.contains("editing")).toBe(false);
    expect(view.state.selection.empty).toBe(true);
    expect(view.state.doc.textBetween(view.state.selection.from, view.state.doc.content.size - 1)).toBe(" now");
    expect(written()).toBe("Say $y^3$ now\n");
  });

  it("ends a block formula on Ctrl+Enter only; Enter alone is a new line", () => {
    const view = load("$$\na\n$$\n");
    const [node, field] = open(".math-block");
    expect(key(field, "Enter").defaultPrevented).toBe(false);
    expect(node.classList.contains("editing")).toBe(true);
    field.value = "a\\\\b";
    key(field, "Enter", { ctrlKey: true });
    expect(node.classList.contains("editing")).toBe(false);
    expect(formulas(view)).toEqual([["math_block", "a\\\\b"]]);
  });

  it("ends an inline formula on Enter, and writes nothing when the TeX did not change", () => {
    const view = load("$x$\n");
    const before = view.state.doc;
    const [node, field] = open(".math-inline");
    key(field, "Enter");
    expect(node.classList.contains("editing")).toBe(false);
    expect(view.state.doc.eq(before)).toBe(true);
  });
});

describe("render_formula", () => {
  it.each([
    ["", false, "formula"],
    ["  \n", true, "Formula (LaTeX)"],
  ])("shows %j (display %s) as the placeholder %j", (tex, display, text) => {
    const element = document.createElement("span");
    element.textContent = "old";
    render_formula(element, tex, display);
    expect(element.querySelector(".math-empty").textContent).toBe(text);
    expect(element.childNodes).toHaveLength(1);
  });

  it("renders a TeX error inside the formula instead of throwing", () => {
    const element = document.createElement("span");
    expect(() => render_formula(element, "\\frac{", false)).not.toThrow();
    expect(element.querySelector(".katex-error")).not.toBeNull();
  });

  it("keeps trust off: no link is made of \\href", () => {
    const element = document.createElement("span");
    render_formula(element, "\\href{https://example.com}{x}", false);
    expect(element.querySelector("a")).toBeNull();
  });
});
