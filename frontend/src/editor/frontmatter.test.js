import { beforeAll, describe, expect, it } from "vitest";
import { start_page } from "../test/editor.js";
import { join_front_matter, split_front_matter } from "./frontmatter.js";

describe("split_front_matter and join_front_matter", () => {
  it.each([
    ["---\ntitle: A\n---\nBody", "title: A", "Body", "---\ntitle: A\n---\n\nBody"],
    ["---\n---", "", "", "---\n---\n"],
    ["\uFEFF---\ntitle: A\n---\nBody", "title: A", "Body", "---\ntitle: A\n---\n\nBody"],
    ["--- \ntitle: A\n---\t\n\nBody", "title: A", "Body", "---\ntitle: A\n---\n\nBody"],
    ["---\r\nx: 1\r\n---\r\nBody", "x: 1", "Body", "---\nx: 1\n---\n\nBody"],
    ["---\na: 1\nb: 2\n---\n---\nc\n", "a: 1\nb: 2", "---\nc\n", "---\na: 1\nb: 2\n---\n\n---\nc\n"],
  ])("splits %j into its front and body, and joins them as %#", (text, front, body, joined) => {
    expect(split_front_matter(text)).toEqual({ front, body });
    expect(join_front_matter(front, body)).toBe(joined);
    expect(split_front_matter(joined)).toEqual({ front, body });
  });

  it.each([
    ["\n---\ntitle: A\n---\nBody"],
    ["---\ntitle: A\nno closing fence"],
    ["----\nx\n---\n"],
    ["Body\n---\nx\n---\n"],
  ])("finds no front matter in %j", (text) => {
    expect(split_front_matter(text)).toEqual({ front: null, body: text });
    expect(join_front_matter(null, text)).toBe(text);
  });

  it("drops the byte-order mark of a text without front matter", () => {
    expect(split_front_matter("\uFEFF# A")).toEqual({ front: null, body: "# A" });
  });
});

describe("the front-matter area", () => {
  let page;
  beforeAll(async () => {
    page = await start_page();
  });

  const area = () => page.pane.frontEl.querySelector("textarea");

  it("shows the front of a loaded document and hides the area without one", () => {
    page.setup.load_pane_text(page.pane, "---\ntitle: A\n---\n\n# Head\n", true);
    expect(page.pane.front).toBe("title: A");
    expect(page.pane.frontEl.hidden).toBe(false);
    expect(area().value).toBe("title: A");
    expect(page.setup.editor_markdown(page.pane)).toBe("# Head\n");
    expect(page.setup.pane_text(page.pane)).toBe("---\ntitle: A\n---\n\n# Head\n");
    expect(page.setup.pane_body(page.pane)).toBe("# Head\n");

    page.setup.load_pane_text(page.pane, "# Head\n", true);
    expect(page.pane.front).toBeNull();
    expect(page.pane.frontEl.hidden).toBe(true);
  });

  it("marks the pane dirty when the area is edited or removed, and clean when edited back", async () => {
    const { pane, panes } = page;
    await panes.load_document(pane, "/a.md", "---\nx: 1\n---\n\nText\n");
    area().value = "x: 2";
    area().dispatchEvent(new Event("input", { bubbles: true }));
    expect(pane.front).toBe("x: 2");
    expect(pane.dirty).toBe(true);
    area().value = "x: 1";
    area().dispatchEvent(new Event("input", { bubbles: true }));
    expect(pane.dirty).toBe(false);
    pane.frontEl.querySelector(".pane-frontmatter-remove").click();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(pane.front).toBeNull();
    expect(pane.frontEl.hidden).toBe(true);
    expect(pane.dirty).toBe(true);
    expect(page.setup.pane_text(pane)).toBe("Text\n");
  });

  it("inserts \"title: \" with the caret after it, or only opens an existing front", async () => {
    const { pane, panes } = page;
    const { insert_front_matter } = await import("./frontmatter.js");
    await panes.load_document(pane, null, "Text\n");
    await insert_front_matter(pane);
    expect(pane.front).toBe("title: ");
    expect(pane.frontEl.open).toBe(true);
    expect(pane.dirty).toBe(true);
    expect(document.activeElement).toBe(area());
    expect([area().selectionStart, area().selectionEnd]).toEqual([7, 7]);
    expect(page.setup.pane_text(pane)).toBe("---\ntitle: \n---\n\nText\n");

    await panes.load_document(pane, null, "---\na: 1\n---\nText\n");
    pane.frontEl.open = false;
    await insert_front_matter(pane);
    expect(pane.front).toBe("a: 1");
    expect(pane.frontEl.open).toBe(true);
    expect(pane.dirty).toBe(false);
  });
});
