// The block typed into is held at its height; jsdom lays nothing out, so the
// block's natural height (and its drawn text, 4 px lower) is what the test
// says it is, and a held block measures what its style holds.
import { TextSelection } from "@milkdown/kit/prose/state";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { CARET, open_text, start_page, type_text } from "../test/editor.js";
import { HELD_CLASS } from "./held_block.js";

let page;
let natural = 24;
const held_height = (element) => (element.classList.contains(HELD_CLASS) ? Number.parseFloat(element.style.height) : natural);
const stubs = [
  [HTMLElement.prototype, "clientHeight", function () { return held_height(this); }],
  [HTMLElement.prototype, "scrollHeight", () => natural],
];

beforeAll(async () => {
  page = await start_page();
  for (const [target, name, get] of stubs) Object.defineProperty(target, name, { get, configurable: true });
  HTMLElement.prototype.getBoundingClientRect = function () {
    return { height: held_height(this) };
  };
  Range.prototype.getBoundingClientRect = () => ({ height: natural - 4 });
  vi.spyOn(page.view(), "hasFocus").mockReturnValue(true);
});

afterAll(() => {
  for (const [target, name] of stubs) delete target[name];
  delete Range.prototype.getBoundingClientRect;
  delete HTMLElement.prototype.getBoundingClientRect;
  vi.restoreAllMocks();
});

beforeEach(() => {
  natural = 24;
});

const blocks = () => [...page.view().dom.children];
const held = () => blocks().filter((block) => block.classList.contains(HELD_CLASS));

function move_to_start_of(index) {
  const view = page.view();
  let pos = 0;
  for (let i = 0; i < index; i++) pos += view.state.doc.child(i).nodeSize;
  view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, pos + 1)));
}

describe("the block typed into", () => {
  it("is held at its height from the first typed change, and let go when the cursor leaves it", () => {
    const view = open_text(page.setup, page.pane, `one${CARET}\n\ntwo\n`);
    move_to_start_of(1);
    move_to_start_of(0);
    expect(held()).toEqual([]);
    type_text(view, "x");
    expect(held()).toEqual([blocks()[0]]);
    expect(blocks()[0].style.height).toBe("24px");
    move_to_start_of(1);
    expect(held()).toEqual([]);
    expect(blocks()[0].hasAttribute("style")).toBe(false);
    expect(page.setup.editor_markdown(page.pane)).toBe("xone\n\ntwo\n");
  });

  it.each([
    ["its text grows a line", 48, "x"],
    ["its text loses a line", 12, null],
  ])("is measured again when %s", (_name, height, typed) => {
    const view = open_text(page.setup, page.pane, `some${CARET} text\n`);
    type_text(view, "a");
    expect(blocks()[0].style.height).toBe("24px");
    natural = height;
    if (typed) type_text(view, typed);
    else view.dispatch(view.state.tr.delete(view.state.selection.from - 1, view.state.selection.from));
    expect(held()).toEqual([blocks()[0]]);
    expect(blocks()[0].style.height).toBe(`${height}px`);
  });

  it.each([
    ["a formula", `Area $x^2$ of${CARET} it\n`],
    ["a list item", `- ite${CARET}m\n`],
    ["a code block", `\`\`\`js\nlet a${CARET} = 1;\n\`\`\`\n`],
  ])("is never held when it holds %s", (_name, markdown) => {
    const view = open_text(page.setup, page.pane, markdown);
    type_text(view, "z");
    expect(held()).toEqual([]);
  });

  it("is let go when the editor loses the focus", () => {
    const view = open_text(page.setup, page.pane, `one${CARET}\n`);
    type_text(view, "x");
    expect(held()).toHaveLength(1);
    view.dom.dispatchEvent(new FocusEvent("blur"));
    expect(held()).toEqual([]);
  });
});
