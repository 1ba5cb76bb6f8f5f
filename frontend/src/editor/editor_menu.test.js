// The editor's right-click menu, on the real editor.
import { beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { CARET, open_text, start_page } from "../test/editor.js";
import { settle } from "../test/page.js";

const http = vi.hoisted(() => ({ in_block: false }));
vi.mock("../tools/http.js", async (original) => ({
  ...(await original()),
  in_http_block: () => http.in_block,
}));

let page;
let menu;
const clipboard = { text: "" };
beforeAll(async () => {
  page = await start_page({
    clipboard_get: () => clipboard.text,
    set_spellcheck: () => null,
    spell_suggest: ({ word }) => (word === "teh" ? ["the", "tea"] : []),
  });
  menu = await import("./context_menu.js");
});

beforeEach(() => {
  http.in_block = false;
  clipboard.text = "";
});

const load = (markdown) => open_text(page.setup, page.pane, markdown);
const items_at = (markdown, suggestions = null) => {
  load(markdown);
  return menu.editor_menu_items(page.pane.editor, suggestions);
};
const labels = (items) => items.map((item) => item.title ?? item.label ?? (item.separator ? "—" : "row"));

describe("editor_menu_items", () => {
  it("starts with the suggestions, one button each, then a rule", () => {
    const items = items_at(`a teh${CARET}`, { from: 3, to: 6, suggestions: ["the", "tea"] });
    expect(labels(items).slice(0, 5)).toEqual(["Suggestions", "the", "tea", "—", "row"]);
    items[1].run();
    expect(page.setup.editor_markdown(page.pane)).toBe("a the\n");
  });

  it("lists clipboard, formatting, blocks and alerts in a plain paragraph", () => {
    const items = items_at(`plain${CARET}`);
    expect(labels(items)).toEqual([
      "row", "—", "Bold", "Italic", "Strikethrough", "Inline code", "Block", "Paragraph", "row",
      "Bulleted list", "Numbered list", "Quote", "Code block", "Insert", "Alert",
    ]);
    expect(items[0].row.map((b) => [b.label, b.hint])).toEqual([["Cut", "Ctrl+X"], ["Copy", "Ctrl+C"], ["Paste", "Ctrl+V"]]);
    expect(items.at(-1).items.map((b) => [b.label, b.alert])).toEqual([
      ["Note", "note"], ["Tip", "tip"], ["Important", "important"], ["Warning", "warning"], ["Caution", "caution"],
    ]);
  });

  it("offers Remove alert inside an alert", () => {
    const items = items_at(`> [!NOTE]\n> text${CARET}\n`);
    expect(labels(items).slice(-2)).toEqual(["—", "Remove alert"]);
    items.at(-1).run();
    expect(page.setup.editor_markdown(page.pane)).toBe("> text\n");
  });

  it("offers the Table submenu inside a table, and Row below adds a row", () => {
    const items = items_at(`| a | b |\n| - | - |\n| 1${CARET} | 2 |\n`);
    const table = items.at(-1);
    expect(table.label).toBe("Table");
    expect(table.items.map((row) => row.row.map((b) => b.label))).toEqual([
      ["Row above", "Row below"],
      ["Column left", "Column right"],
      ["Align left", "Align center", "Align right"],
      ["Delete row", "Delete column", "Delete table"],
    ]);
    table.items[0].row[1].run();
    expect(page.setup.editor_markdown(page.pane).trim().split("\n")).toHaveLength(4);
  });

  it("offers Send request inside an HTTP request block", () => {
    http.in_block = true;
    const items = items_at(`x${CARET}`);
    expect(items.slice(1, 3).map((item) => item.label ?? "—")).toEqual(["—", "Send request"]);
    expect(items[2].hint).toBe("Ctrl+Alt+R");
  });
});

describe("paste_from_clipboard", () => {
  it("inserts the native clipboard's text", async () => {
    clipboard.text = "pasted";
    load(`a ${CARET}b`);
    await menu.paste_from_clipboard(page.pane.editor);
    expect(page.setup.editor_markdown(page.pane)).toBe("a pastedb\n");
  });

  it("says so when both clipboards are empty", async () => {
    Object.defineProperty(navigator, "clipboard", {
      value: { readText: () => Promise.reject(new Error("denied")) },
      configurable: true,
    });
    load("a");
    await menu.paste_from_clipboard(page.pane.editor);
    expect(document.getElementById("toast").textContent).toBe("Clipboard empty or unreadable");
    expect(document.getElementById("toast").dataset.kind).toBe("error");
  });
});

describe("the right-click", () => {
  const right_click = async (target) => {
    vi.spyOn(page.view(), "posAtCoords").mockReturnValue({ pos: 3, inside: -1 });
    target.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 5, clientY: 5 }));
    await settle();
    await settle();
    return [...document.querySelectorAll("#context-menu .title")].map((title) => title.textContent);
  };

  it("shows suggestions for a misspelt word and keeps a selection", async () => {
    const view = load("a teh b");
    expect(await right_click(page.pane.editorEl.querySelector("p"))).toContain("Suggestions");
    view.dispatch(view.state.tr.setSelection(view.state.selection.constructor.create(view.state.doc, 1, 6)));
    await right_click(page.pane.editorEl.querySelector("p"));
    expect([view.state.selection.from, view.state.selection.to]).toEqual([1, 6]);
  });

  it("asks for no suggestions inside a code block's editor", async () => {
    load("a teh b");
    const code = document.createElement("div");
    code.className = "cm-editor";
    page.pane.editorEl.append(code);
    page.native.calls.length = 0;
    expect(await right_click(code)).not.toContain("Suggestions");
    expect(page.native.names((name) => name === "spell_suggest")).toEqual([]);
    code.remove();
  });
});
