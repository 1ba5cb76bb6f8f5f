// Formulas in TeX: `math_inline` between dollar signs (two of them make it
// display math, see below) and `math_block` between "$$" lines, shown
// rendered by KaTeX and edited in place.
//
// Both are atoms whose TeX is the attribute `value`; the editor never looks
// inside them. Their node view shows the rendering and, while editing, a
// field with the TeX:
//
//   showing ──click / created empty──▶ editing ──blur / Escape / Enter──▶ showing
//
// Ending an edit writes the field's text back as one transaction when it
// changed, so the formula's edits enter the undo history like any other.
// While editing the field owns its events; the editor never reads back what
// the view does to its own elements. KaTeX runs only here, with trust off,
// so a formula can neither load anything nor add links or styles of its own.
import { editorViewCtx } from "@milkdown/kit/core";
import { InputRule } from "@milkdown/kit/prose/inputrules";
import { NodeSelection, Selection } from "@milkdown/kit/prose/state";
import { $inputRule, $nodeSchema, $remark, $view } from "@milkdown/kit/utils";
import katex from "katex";
import remarkMath from "remark-math";

const BLOCK_FIELD_MIN_HEIGHT_PX = 48;
const INLINE_FIELD_MIN_CHARS = 6;
const EMPTY_TEXT = { inline: "formula", display: "Formula (LaTeX)" };

export function render_formula(element, tex, display) {
  element.replaceChildren();
  if (tex.trim() === "") {
    const empty = document.createElement("span");
    empty.className = "math-empty";
    empty.textContent = display ? EMPTY_TEXT.display : EMPTY_TEXT.inline;
    element.append(empty);
    return;
  }
  katex.render(tex, element, {
    displayMode: display,
    throwOnError: false,
    strict: "ignore",
    trust: false,
    output: "html",
  });
}

// remark's math extension reads "$$x$$" within a text as inline math, as it
// does "$x$", and writes both back between single dollars. Two dollars make
// display math everywhere else (the native listing and the exports read a run
// of exactly two as display), so such a formula is marked where it is read,
// shown as display math, and written back between two dollars.
const DISPLAY_DOLLARS = "$$";

// A run of exactly two dollars inside the TeX would close the formula early.
const HOLDS_TWO_DOLLARS = /(?:^|[^$])\$\$(?:[^$]|$)/;

function mark_display_math(node, source) {
  if (node.type === "inlineMath") {
    const start = node.position?.start?.offset;
    if (start !== undefined && source.startsWith(DISPLAY_DOLLARS, start) && source[start + 2] !== "$") {
      node.data = { ...node.data, display: true };
    }
    return;
  }
  for (const child of node.children ?? []) mark_display_math(child, source);
}

function remark_math_keeping_display() {
  remarkMath.call(this);
  const writers = this.data().toMarkdownExtensions;
  const write_inline = writers.at(-1).handlers.inlineMath;
  const write = (node, parent, state, info) => {
    const written = write_inline(node, parent, state, info);
    const single = !written.startsWith(DISPLAY_DOLLARS);
    if (node.data?.display !== true || !single || HOLDS_TWO_DOLLARS.test(node.value ?? "")) return written;
    return `$${written}$`;
  };
  write.peek = write_inline.peek;
  writers.push({ handlers: { inlineMath: write } });
  // Parsing hands over the source; writing runs the same steps without one.
  return (tree, file) => {
    if (typeof file?.value === "string") mark_display_math(tree, file.value);
  };
}

export const remark_math = $remark("remark-math", () => remark_math_keeping_display);

const value_attr = { value: { default: "" } };
const value_of = (dom) => dom.getAttribute("data-value") ?? dom.textContent ?? "";

export const math_inline_schema = $nodeSchema("math_inline", () => ({
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,
  marks: "",
  attrs: { ...value_attr, display: { default: false } },
  parseDOM: [
    {
      tag: 'span[data-type="math_inline"]',
      getAttrs: (dom) => ({ value: value_of(dom), display: dom.getAttribute("data-display") === "true" }),
    },
  ],
  toDOM: (node) => [
    "span",
    { "data-type": "math_inline", "data-value": node.attrs.value, ...(node.attrs.display && { "data-display": "true" }) },
    node.attrs.value,
  ],
  parseMarkdown: {
    match: (node) => node.type === "inlineMath",
    runner: (state, node, type) => state.addNode(type, { value: node.value ?? "", display: node.data?.display === true }),
  },
  toMarkdown: {
    match: (node) => node.type.name === "math_inline",
    runner: (state, node) =>
      state.addNode("inlineMath", undefined, node.attrs.value, node.attrs.display ? { data: { display: true } } : {}),
  },
}));

export const math_block_schema = $nodeSchema("math_block", () => ({
  group: "block",
  atom: true,
  selectable: true,
  defining: true,
  isolating: true,
  marks: "",
  attrs: value_attr,
  parseDOM: [{ tag: 'div[data-type="math_block"]', getAttrs: (dom) => ({ value: value_of(dom) }) }],
  toDOM: (node) => ["div", { "data-type": "math_block", "data-value": node.attrs.value }, node.attrs.value],
  parseMarkdown: {
    match: (node) => node.type === "math",
    runner: (state, node, type) => state.addNode(type, { value: node.value ?? "" }),
  },
  toMarkdown: {
    match: (node) => node.type.name === "math_block",
    runner: (state, node) => state.addNode("math", undefined, node.attrs.value),
  },
}));

// The first text position after `pos`, else before it, else whatever is near.
export function text_selection_near(doc, pos) {
  const $pos = doc.resolve(Math.min(Math.max(pos, 0), doc.content.size));
  return Selection.findFrom($pos, 1, true) ?? Selection.findFrom($pos, -1, true) ?? Selection.near($pos);
}

// Node views by their element, so that an input rule can open the one it made.
const views_by_dom = new WeakMap();

class FormulaView {
  constructor(node, view, get_pos, display) {
    this.node = node;
    this.view = view;
    this.get_pos = get_pos;
    this.display = display;
    this.editing = false;

    this.dom = document.createElement(display ? "div" : "span");
    this.dom.className = `math-node ${display ? "math-block" : "math-inline"}`;
    this.render_el = document.createElement(display ? "div" : "span");
    this.render_el.className = "math-render";
    this.field = document.createElement(display ? "textarea" : "input");
    if (!display) this.field.type = "text";
    this.field.className = "math-source";
    this.field.spellcheck = false;
    this.field.hidden = true;
    this.dom.append(this.render_el, this.field);
    render_formula(this.render_el, node.attrs.value, this.renders_display());
    views_by_dom.set(this.dom, this);

    this.dom.addEventListener("click", () => this.start_editing());
    this.field.addEventListener("input", () => {
      this.size_field();
      render_formula(this.render_el, this.field.value, this.renders_display());
    });
    this.field.addEventListener("blur", () => this.stop_editing());
    this.field.addEventListener("keydown", (event) => this.on_key(event));

    if (node.attrs.value === "") {
      setTimeout(() => {
        if (this.dom.isConnected) this.start_editing();
      }, 0);
    }
  }

  // An inline formula between two dollars is display math, shown as such.
  renders_display() {
    return this.display || this.node.attrs.display === true;
  }

  start_editing() {
    if (this.editing || !this.view.editable) return;
    this.editing = true;
    this.field.value = this.node.attrs.value;
    this.render_el.hidden = true;
    this.field.hidden = false;
    this.dom.classList.add("editing");
    this.size_field();
    this.field.focus();
  }

  size_field() {
    if (this.display) {
      this.field.style.height = "auto";
      this.field.style.height = `${Math.max(this.field.scrollHeight, BLOCK_FIELD_MIN_HEIGHT_PX)}px`;
    } else {
      this.field.style.width = `${Math.max(this.field.value.length + 2, INLINE_FIELD_MIN_CHARS)}ch`;
    }
  }

  stop_editing() {
    if (!this.editing) return;
    this.editing = false;
    const text = this.field.value;
    if (text !== this.node.attrs.value) {
      const pos = this.get_pos();
      if (typeof pos === "number") {
        this.view.dispatch(this.view.state.tr.setNodeMarkup(pos, null, { ...this.node.attrs, value: text }));
      }
    }
    this.field.hidden = true;
    this.render_el.hidden = false;
    render_formula(this.render_el, this.node.attrs.value, this.renders_display());
    this.dom.classList.remove("editing");
  }

  on_key(event) {
    const enter = event.key === "Enter" && (this.display ? event.ctrlKey || event.metaKey : true);
    if (event.key !== "Escape" && !enter) return;
    event.preventDefault();
    event.stopPropagation();
    this.stop_editing();
    const pos = this.get_pos();
    if (typeof pos !== "number") return;
    const { state } = this.view;
    const after = pos + state.doc.nodeAt(pos).nodeSize;
    this.view.dispatch(state.tr.setSelection(text_selection_near(state.doc, after)).scrollIntoView());
    this.view.focus();
  }

  update(node) {
    if (node.type !== this.node.type) return false;
    this.node = node;
    if (!this.editing) render_formula(this.render_el, node.attrs.value, this.renders_display());
    return true;
  }

  selectNode() {
    this.dom.classList.add("selected");
  }

  deselectNode() {
    this.dom.classList.remove("selected");
  }

  stopEvent(event) {
    return event.target === this.field;
  }

  ignoreMutation() {
    return true;
  }

  destroy() {
    views_by_dom.delete(this.dom);
  }
}

export const math_inline_view = $view(math_inline_schema.node, () => (node, view, get_pos) =>
  new FormulaView(node, view, get_pos, false),
);
export const math_block_view = $view(math_block_schema.node, () => (node, view, get_pos) =>
  new FormulaView(node, view, get_pos, true),
);

// "$x^2$" as it is typed: the closing dollar makes the formula.
const INLINE_RULE = /(?:^|[^$\\])\$([^$\s][^$]*)\$$/;
// "$$" and a blank at the start of a text block.
const BLOCK_RULE = /^\$\$\s$/;

export const math_inline_rule = $inputRule(
  (ctx) =>
    new InputRule(
      INLINE_RULE,
      (state, match, start, end) => {
        const tex = match[1];
        const from = start + match[0].length - tex.length - 2;
        const type = math_inline_schema.type(ctx);
        const tr = state.tr.replaceWith(from, end, type.create({ value: tex }));
        return tr.setSelection(NodeSelection.create(tr.doc, from));
      },
      { inCodeMark: false },
    ),
);

// Text after the cursor in the block becomes the first line of the TeX;
// the new formula opens its field, empty or not.
export const math_block_rule = $inputRule(
  (ctx) =>
    new InputRule(BLOCK_RULE, (state, _match, start, end) => {
      const $start = state.doc.resolve(start);
      const type = math_block_schema.type(ctx);
      const parent = $start.node(-1);
      const index = $start.index(-1);
      if (!parent.canReplaceWith(index, index + 1, type)) return null;
      const rest = $start.parent.textBetween(end - $start.start(), $start.parent.content.size, "\n", "");
      const pos = $start.before();
      const tr = state.tr.replaceWith(pos, $start.after(), type.create({ value: rest }));
      tr.setSelection(NodeSelection.create(tr.doc, pos));
      if (rest !== "") {
        setTimeout(() => open_formula_at(ctx, pos), 0);
      }
      return tr;
    }),
);

function open_formula_at(ctx, pos) {
  const dom = ctx.get(editorViewCtx).nodeDOM(pos);
  views_by_dom.get(dom)?.start_editing();
}

export const math_plugins = [
  remark_math,
  math_inline_schema,
  math_block_schema,
  math_inline_view,
  math_block_view,
  math_inline_rule,
  math_block_rule,
].flat();
