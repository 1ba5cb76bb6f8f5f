// A keystroke in a long document costs what the changed block costs: every
// step that runs after it (the transaction's plugins, the Markdown listener
// with the dirty check and the outline, the status bar's counts) looks at
// the nodes of the changed block only, and the dirty check writes no whole
// text. Nodes are counted where a step can
// look at content: the tree walks (`nodesBetween`, which `descendants` and
// `textBetween` use) and the Markdown writer's node runners.
import { parserCtx, serializerCtx } from "@milkdown/kit/core";
import { Fragment } from "@milkdown/kit/prose/model";
import { EditorState } from "@milkdown/kit/prose/state";
import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { mixed_document } from "../test/documents.js";
import { start_page } from "../test/editor.js";

// The length the typing benchmark types into.
const BYTES = 1024 * 1024;
// The writer's first write of a document grows faster than its length; it is
// given the document in pieces of about this many blocks, as an opening does.
const WARM_BLOCKS = 200;
// Far below any walk of the whole document, which meets hundreds of
// thousands of nodes.
const LOCAL_LIMIT = 200;

let page;
let visited = 0;
const walk = Fragment.prototype.nodesBetween;
const runners = [];

beforeAll(async () => {
  page = await start_page();
  Fragment.prototype.nodesBetween = function (from, to, f, start, parent) {
    return walk.call(this, from, to, (...args) => {
      visited++;
      return f(...args);
    }, start, parent);
  };
  for (const type of Object.values(page.view().state.schema.nodes)) {
    const spec = type.spec.toMarkdown;
    if (!spec) continue;
    const runner = spec.runner;
    runners.push([spec, runner]);
    spec.runner = (...args) => {
      visited++;
      return runner(...args);
    };
  }
}, 60000);

afterAll(() => {
  Fragment.prototype.nodesBetween = walk;
  for (const [spec, runner] of runners) spec.runner = runner;
  vi.useRealTimers();
});

// About `bytes` of Markdown as distinct blocks: one parsed section copied.
function document_of(view, bytes) {
  const section = mixed_document(1);
  const parsed = page.pane.editor.ctx.get(parserCtx)(section);
  const blocks = [];
  for (let size = 0; size < bytes; size += section.length + 2) parsed.forEach((block) => blocks.push(block.copy(block.content)));
  return view.state.doc.copy(Fragment.from(blocks));
}

// Writes the document's blocks in pieces, so that the writer holds the text
// of each (it keeps what it wrote per block); pieces are cut before blocks
// that are no list, which the writer never joins to what precedes them.
function write_in_pieces(serialize, doc) {
  let piece = [];
  doc.forEach((block) => {
    const list = /_list$/.test(block.type.name);
    if (piece.length >= WARM_BLOCKS && !list) {
      serialize(doc.copy(Fragment.from(piece)));
      piece = [];
    }
    piece.push(block);
  });
  return serialize(doc);
}

// The editor's own state with all its plugins, without drawing it: the
// steps are counted, not the page's rendering.
async function keystroke_steps(bytes) {
  const { document_counts, text_counts } = await import("../workbench/status.js");
  const { text_differs } = page.setup;
  const view = page.view();
  const serialize = page.pane.editor.ctx.get(serializerCtx);
  const doc = document_of(view, bytes);
  const before = write_in_pieces(serialize, doc);
  let state = EditorState.create({ doc, plugins: view.state.plugins });
  document_counts(doc);
  // The check after the last pause, as the report made it.
  expect(text_differs(serialize, doc, null, before)).toBe(false);
  expect(before.length).toBeGreaterThan(bytes * 0.9);
  let middle = null;
  doc.forEach((block, pos, index) => {
    if (middle === null && index >= doc.childCount / 2 && block.type.name === "paragraph") middle = pos + block.nodeSize - 1;
  });

  vi.useFakeTimers();
  const steps = {};
  // What the writer and the counts keep per block is in weak maps: for the
  // steps that run after every pause, their lookups are blocks looked at
  // too, besides the nodes walked. (Writing the whole text for a save looks
  // up every block, and so it should.)
  const lookup = WeakMap.prototype.get;
  const measure = (name, run, lookups = false) => {
    visited = 0;
    WeakMap.prototype.get = function (key) {
      if (lookups) visited++;
      return lookup.call(this, key);
    };
    try {
      run();
    } finally {
      WeakMap.prototype.get = lookup;
    }
    steps[name] = visited;
  };
  measure("transaction, plugins and decorations", () => {
    state = state.apply(state.tr.insertText("x", middle));
    for (const plugin of state.plugins) plugin.props.decorations?.call(plugin, state);
  });
  measure("Markdown listener", () => vi.advanceTimersByTime(200));
  let whole_texts = 0;
  const counting = Object.assign((d) => (whole_texts++, serialize(d)), {
    measure: serialize.measure,
    measure_length: serialize.measure_length,
  });
  measure("dirty check", () => expect(text_differs(counting, state.doc, null, before)).toBe(true), true);
  expect(whole_texts, "whole texts written by the dirty check").toBe(0);
  measure("Markdown write", () => expect(serialize(state.doc).length).toBe(before.length + 1));
  let counts = null;
  measure("status counts", () => (counts = document_counts(state.doc)), true);
  expect(counts).toEqual(text_counts(state.doc, 0, state.doc.content.size));
  vi.useRealTimers();
  return steps;
}

describe("a keystroke in a long document", () => {
  it("visits the changed block's nodes only, in every step after it", async () => {
    const steps = await keystroke_steps(BYTES);
    for (const [name, count] of Object.entries(steps)) expect(count, name).toBeLessThan(LOCAL_LIMIT);
  }, 240000);
});
