import { keepTableAlignPlugin } from "@milkdown/kit/preset/gfm";
import { EditorState, TextSelection } from "@milkdown/kit/prose/state";
import { addColumnAfter, addRowAfter, deleteColumn } from "@milkdown/kit/prose/tables";
import { beforeAll, describe, expect, it } from "vitest";
import { mixed_document } from "../test/documents.js";
import { CARET, open_text, start_page, type_text } from "../test/editor.js";
import { table_alignment_plugin } from "./local_sync.js";

let page;
beforeAll(async () => {
  page = await start_page();
});

const labels = (view) => {
  const found = [];
  view.state.doc.descendants((node) => {
    if (node.type.name === "list_item") found.push(node.attrs.label);
  });
  return found;
};

describe("ordered-list labels", () => {
  it("renumber the items after one added in the middle", () => {
    const view = open_text(page.setup, page.pane, `1. one\n2. two${CARET}\n3. three\n`);
    const { $from } = view.state.selection;
    const item = view.state.schema.nodes.list_item.create(
      { label: "9.", listType: "ordered" },
      view.state.schema.nodes.paragraph.create(null, view.state.schema.text("new")),
    );
    view.dispatch(view.state.tr.insert($from.after(-1), item));
    expect(labels(view)).toEqual(["1.", "2.", "3.", "4."]);
    expect(page.setup.editor_markdown(page.pane)).toBe("1. one\n2. two\n3. new\n4. three\n");
  });

  it("start from the list's own number and leave other lists alone", () => {
    const view = open_text(page.setup, page.pane, `5. five${CARET}\n6. six\n\ntext\n\n* a\n* b\n`);
    type_text(view, "!");
    expect(labels(view)).toEqual(["5.", "6.", "•", "•"]);
  });
});

describe("cell alignment", () => {
  // The preset's own plugin, as the framework builds it.
  const preset_plugin = async () => {
    await keepTableAlignPlugin({ wait: async () => {}, update: () => {} })();
    return keepTableAlignPlugin.plugin();
  };
  const TABLES = `Before\n\n| a | b | c |\n| :-- | :-: | --: |\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |\n\nBetween\n\n| d | e |\n| --- | --: |\n| 7 | 8 |\n\n${mixed_document(2)}`;
  // Positions in the document: the n-th node of a type, and a place inside it.
  const nth = (doc, name, n) => {
    const found = [];
    doc.descendants((node, pos) => {
      if (node.type.name === name) found.push(pos);
    });
    return found[n];
  };
  const in_cell = (state, n) => TextSelection.create(state.doc, nth(state.doc, "table_cell", n) + 2);
  const with_cursor = (state, n) => state.tr.setSelection(in_cell(state, n));
  const command = (run) => (state) => {
    let result = null;
    run(state.apply(with_cursor(state, 4)), (tr) => (result = tr));
    return result;
  };
  const header_align = (alignment, by_attribute) => (state) => {
    const pos = nth(state.doc, "table_header", 1);
    const tr = state.tr;
    return by_attribute
      ? tr.setNodeAttribute(pos, "alignment", alignment)
      : tr.setNodeMarkup(pos, undefined, { ...state.doc.nodeAt(pos).attrs, alignment });
  };
  const misaligned_body = (state) => {
    const pos = nth(state.doc, "table_cell", 7);
    return state.tr.setNodeMarkup(pos, undefined, { ...state.doc.nodeAt(pos).attrs, alignment: "center" });
  };
  const cases = [
    ["typing in a cell", false, (state) => with_cursor(state, 2).insertText("x")],
    ["a header cell's alignment set with its markup", true, header_align("right", false)],
    ["a header cell's alignment set as an attribute", true, header_align("left", true)],
    [
      "a mark added in a cell",
      false,
      (state) => state.tr.addMark(nth(state.doc, "table_cell", 0) + 1, nth(state.doc, "table_cell", 0) + 3, state.schema.marks.strong.create()),
    ],
    ["a row added", true, command((state, dispatch) => addRowAfter(state, dispatch))],
    ["a column added", false, command((state, dispatch) => addColumnAfter(state, dispatch))],
    ["a column deleted", false, command((state, dispatch) => deleteColumn(state, dispatch))],
    ["a body cell's alignment changed", true, misaligned_body],
    ["a paragraph deleted", false, (state) => state.tr.delete(0, state.doc.firstChild.nodeSize)],
    [
      "the document replaced by one with a cell out of line",
      true,
      (state) => state.tr.replaceWith(0, state.doc.content.size, misaligned_body(state).doc.content),
    ],
  ];

  it.each(cases)("after %s is what the preset's plugin gives (realigning: %s)", async (_name, realigns, change) => {
    const view = open_text(page.setup, page.pane, TABLES);
    const plugins = [await preset_plugin(), table_alignment_plugin()];
    const [theirs, ours] = plugins.map((plugin) => EditorState.create({ doc: view.state.doc, plugins: [plugin] }));
    const tr = change(theirs);
    const their_doc = theirs.apply(tr).doc;
    expect(their_doc.eq(tr.doc)).toBe(!realigns);
    expect(ours.applyTransaction(tr).state.doc.toJSON()).toEqual(their_doc.toJSON());
  });

  it("aligns a header cell's column in the open editor", () => {
    const view = open_text(page.setup, page.pane, TABLES);
    view.dispatch(header_align("left", true)(view.state));
    expect(page.setup.editor_markdown(page.pane)).toContain("| a  | b  |  c |\n| :- | :- | -: |\n| 1  | 2  |  3 |");
  });
});
