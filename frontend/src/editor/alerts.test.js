import { undo } from "@milkdown/kit/prose/history";
import { beforeAll, describe, expect, it } from "vitest";
import { CARET, open_text, start_page } from "../test/editor.js";
import { current_alert, set_alert, split_alert_marker } from "./alerts.js";

let page;
beforeAll(async () => {
  page = await start_page();
});

const load = (markdown) => open_text(page.setup, page.pane, markdown);
const written = () => page.setup.editor_markdown(page.pane);

// The first block of the document as kind and paragraph texts.
function first_quote(view) {
  const quote = view.state.doc.firstChild;
  const texts = [];
  quote.forEach((child) => texts.push(child.textContent));
  return { type: quote.type.name, alert: quote.attrs.alert, texts };
}

describe("alerts in Markdown", () => {
  it.each([
    ["> [!warning]\n> Be careful.\n", "warning", ["Be careful."], "> [!WARNING]\n>\n> Be careful.\n"],
    ["> [!NOTE]\n> text\n", "note", ["text"], "> [!NOTE]\n>\n> text\n"],
    ["> [!NOTE]\n>\n> text\n", "note", ["text"], "> [!NOTE]\n>\n> text\n"],
    ["> [!NOTE] Heads up\n", "note", ["Heads up"], "> [!NOTE]\n>\n> Heads up\n"],
    ["> [!tip]  \n> after a hard break\n", "tip", ["after a hard break"], "> [!TIP]\n>\n> after a hard break\n"],
    ["> [!Caution]\n", "caution", [""], "> [!CAUTION]\n"],
    ["> [!IMPORTANT]\n> one\n>\n> two\n", "important", ["one", "two"], "> [!IMPORTANT]\n>\n> one\n>\n> two\n"],
    ["> [!INFO]\n> text\n", null, ["[!INFO]\ntext"], "> \\[!INFO]\n> text\n"],
    ["> plain\n", null, ["plain"], "> plain\n"],
  ])("reads %j as the alert %s holding %j and writes it back", (markdown, alert, texts, back) => {
    const view = load(markdown);
    expect(first_quote(view)).toEqual({ type: "blockquote", alert, texts });
    expect(written()).toBe(back);
    expect(first_quote(load(back))).toEqual({ type: "blockquote", alert, texts });
  });

  it("keeps everything but the marker of the first paragraph", () => {
    const tree = (value) => [
      { type: "paragraph", children: [{ type: "text", value }, { type: "emphasis", children: [] }] },
      { type: "code", value: "x" },
    ];
    const input = tree("[!NOTE]\nrest ");
    const { kind, children } = split_alert_marker(input);
    expect(kind).toBe("note");
    expect(children).toEqual(tree("rest "));
    expect(input).toEqual(tree("[!NOTE]\nrest "));
    expect(split_alert_marker([{ type: "code", value: "[!NOTE]" }])).toEqual({
      kind: null,
      children: [{ type: "code", value: "[!NOTE]" }],
    });
  });

  it("shows the title and carries the kind in the HTML", () => {
    load("> [!NOTE]\n> text\n");
    const quote = page.pane.editorEl.querySelector("blockquote");
    expect(quote.dataset.alert).toBe("note");
    expect(quote.dataset.alertTitle).toBe("Note");
  });
});

describe("set_alert and current_alert", () => {
  it("wraps the block outside a quote in an alert, undoably", () => {
    const view = load(`First\n\nSec${CARET}ond\n`);
    expect(current_alert(view.state)).toBeNull();
    expect(set_alert(view, "tip")).toBe(true);
    expect(current_alert(view.state)).toBe("tip");
    expect(written()).toBe("First\n\n> [!TIP]\n>\n> Second\n");
    undo(view.state, view.dispatch);
    expect(written()).toBe("First\n\nSecond\n");
  });

  it("changes the kind of the quote around the cursor, and null drops only the alert", () => {
    const view = load(`> [!NOTE]\n> te${CARET}xt\n`);
    expect(set_alert(view, "caution")).toBe(true);
    expect(current_alert(view.state)).toBe("caution");
    expect(set_alert(view, null)).toBe(true);
    expect(current_alert(view.state)).toBeNull();
    expect(written()).toBe("> text\n");
  });

  it("does nothing for null outside a quote", () => {
    const view = load(`te${CARET}xt\n`);
    expect(set_alert(view, null)).toBe(false);
    expect(written()).toBe("text\n");
  });
});
