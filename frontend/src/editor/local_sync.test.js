import { beforeAll, describe, expect, it } from "vitest";
import { CARET, open_text, start_page, type_text } from "../test/editor.js";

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
