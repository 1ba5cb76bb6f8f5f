import { beforeAll, describe, expect, it } from "vitest";
import { open_text, start_page } from "../test/editor.js";

let page;
beforeAll(async () => {
  page = await start_page();
});

const load = (markdown) => open_text(page.setup, page.pane, markdown);
const written = () => page.setup.editor_markdown(page.pane);

describe("what the editor writes back", () => {
  it.each([
    ["an image's own alt text", "![A diagram](x.png)\n", "![A diagram](x.png)\n"],
    ["an image without alt text", "![](x.png)\n", "![](x.png)\n"],
    ["an image's size", "![0.50](x.png)\n", "![0.50](x.png)\n"],
    ["an emphasis nested in itself", "*a *b* c*\n", "*a b c*\n"],
    ["a link without text", "see [](other.md) here\n", "see [](other.md) here\n"],
    ["a list item that starts with a code block", "1. ```\n   x\n   ```\n", "1. ```\n   x\n   ```\n"],
    ["two line breaks from references", "a&#10;&#10;b\n", "a\nb\n"],
  ])("keeps %s", (_name, markdown, back) => {
    load(markdown);
    expect(written()).toBe(back);
  });

  it("keeps the size of a resized image without alt text", () => {
    const view = load("![](x.png)\n");
    const image = view.state.doc.firstChild;
    expect(image.type.name).toBe("image-block");
    view.dispatch(view.state.tr.setNodeMarkup(0, null, { ...image.attrs, ratio: 0.75 }));
    expect(written()).toBe("![0.75](x.png)\n");
  });
});
