// How the editor draws each kind of block, read from the page's geometry and
// computed styles of one document that holds them all. The same run saves a
// picture of the whole document in a light and a dark theme for a reviewer.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { PNG } from "pngjs";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { BUILD, waitFor } from "./lib/app.js";
import { js, jsAsync, openText, painted, pointerTo, startWorkbench, xdotool } from "./lib/page.js";

const display = inject("display");
const FIXTURE = readFileSync(new URL("./fixtures/blocks.md", import.meta.url), "utf8");
const REPORTS = process.env.VELMO_REPORTS || join(BUILD, "test-reports");
const EDITOR = ".pane.active .pane-editor";
const THEMES = ["auto", "github", "newsprint", "night", "slate"];

let app;
beforeAll(async () => {
  app = await startWorkbench(display);
  expect(await openText(app, FIXTURE)).toBe(true);
});

afterAll(async () => {
  await app?.close();
  app?.cleanup();
});

// Page helpers, defined once in the page: the first line box of an element's
// text, and colours resolved to [r, g, b, a] through a canvas (computed
// colours may come as rgb(), color() or color-mix() results).
const HELPERS = `
  window.first_line = (element) => {
    const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT, (n) =>
      n.data.trim() ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_REJECT);
    const text = walker.nextNode();
    const range = document.createRange();
    range.setStart(text, 0);
    range.setEnd(text, 1);
    return range.getClientRects()[0];
  };
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 1;
  const paint = canvas.getContext("2d", { willReadFrequently: true });
  window.rgba = (colour) => {
    paint.clearRect(0, 0, 1, 1);
    paint.fillStyle = "#000";
    paint.fillStyle = colour;
    paint.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = paint.getImageData(0, 0, 1, 1).data;
    return [r, g, b, a / 255];
  };
  // The colour behind an element: its own and its ancestors' backgrounds,
  // composed from the first opaque one up.
  window.background_of = (element) => {
    const layers = [];
    for (let e = element; e; e = e.parentElement) {
      const c = rgba(getComputedStyle(e).backgroundColor);
      if (c[3] > 0) layers.push(c);
      if (c[3] === 1) break;
    }
    let out = [255, 255, 255];
    for (const [r, g, b, a] of layers.reverse()) out = [r * a + out[0] * (1 - a), g * a + out[1] * (1 - a), b * a + out[2] * (1 - a)];
    return out;
  };
  window.contrast = (element) => {
    const lum = (c) => {
      const [r, g, b] = c.slice(0, 3).map((v) => {
        const s = v / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const back = background_of(element);
    const [r, g, b, a] = rgba(getComputedStyle(element).color);
    const fore = [r * a + back[0] * (1 - a), g * a + back[1] * (1 - a), b * a + back[2] * (1 - a)];
    const [hi, lo] = [lum(fore), lum(back)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  window.line_height = (element) => {
    const style = getComputedStyle(element);
    const value = parseFloat(style.lineHeight);
    return Number.isNaN(value) ? parseFloat(style.fontSize) * 1.2 : value;
  };
  return true;
`;

const page = async (script, args) => {
  await js(app, HELPERS);
  return js(app, script, args);
};

async function set_theme(name) {
  await js(app, `document.querySelector('#theme-list [data-theme-value="' + arguments[0] + '"]').click()`, [name]);
  await painted(app);
}

// Brings a block into view, and waits for what it draws once visible.
async function reveal(selector, ready = selector) {
  await js(app, `document.querySelector(arguments[0]).scrollIntoView({ block: "center" })`, [`${EDITOR} ${selector}`]);
  await waitFor(() => js(app, `return document.querySelector(arguments[0]) !== null`, [`${EDITOR} ${ready}`]), {
    what: ready,
  });
  await painted(app);
}

describe("lists", () => {
  it("show one marker per item, the component's label, beside the first line of its text", async () => {
    const items = await page(
      `return [...document.querySelectorAll("${EDITOR} li")].map((li) => {
         const labels = [...li.querySelectorAll(":scope > .label-wrapper .label")]
           .filter((l) => l.getBoundingClientRect().height > 0 && getComputedStyle(l).visibility !== "hidden");
         const label = labels[0]?.getBoundingClientRect();
         const line = first_line(li.querySelector(":scope > .children"));
         return {
           text: li.querySelector(":scope > .children").textContent.trim().split("\\n")[0],
           style: getComputedStyle(li).listStyleType,
           labels: labels.map((l) => l.textContent),
           top_difference: label ? Math.abs(label.top - line.top) : null,
           half_line: line_height(li.querySelector(":scope > .children p")) / 2,
           label_left: label?.left,
         };
       });`,
    );
    expect(items.length).toBe(11);
    for (const item of items) {
      expect(item.style, item.text).toBe("none");
      expect(item.labels, item.text).toHaveLength(1);
      expect(item.top_difference, item.text).toBeLessThan(item.half_line);
    }
    const label = (start) => items.find((item) => item.text.startsWith(start));
    expect(label("First bullet").labels).toEqual(["•"]);
    expect(label("Second step").labels).toEqual(["2."]);
    expect(label("An open task").labels).toEqual(["☐"]);
    expect(label("A finished task").labels).toEqual(["☑"]);
    // A nested list stands one step further in.
    expect(label("Nested bullet").label_left).toBeGreaterThan(label("Second bullet").label_left + 8);
    expect(label("Nested step").label_left).toBeGreaterThan(label("Second step").label_left + 8);
  });

  it("toggle a task when its label is clicked, in the document and its Markdown", async () => {
    const label = `li:has(> .label-wrapper .label.unchecked)`;
    await reveal(label);
    const box = await js(
      app,
      `const r = document.querySelector(arguments[0]).querySelector(".label").getBoundingClientRect();
       return [r.left + r.width / 2, r.top + r.height / 2];`,
      [`${EDITOR} ${label}`],
    );
    await pointerTo(app, box[0], box[1]);
    await xdotool(app.display, "click", "1");
    const markdown = () => js(app, `const t = window.velmo_editor_for_testing; return t.editor_markdown(t.active_pane());`);
    await waitFor(async () => /^[-*+] \[x\] An open task$/m.test(await markdown()), { what: "the task checked" });
    const checked = await js(
      app,
      `const t = window.velmo_editor_for_testing;
       let found = null;
       t.editor_view(t.active_pane()).state.doc.descendants((node) => {
         if (node.type.name === "list_item" && node.textContent === "An open task") found = node.attrs.checked;
       });
       return found;`,
    );
    expect(checked).toBe(true);
    await waitFor(() => js(app, `return window.velmo_editor_for_testing.active_pane().dirty`), { what: "the dirty mark" });
  });
});

describe("blocks", () => {
  it("give a code block one compact header line and a background of its own", async () => {
    await reveal(".milkdown-code-block", ".milkdown-code-block .cm-content");
    const block = await page(
      `const block = document.querySelector("${EDITOR} .milkdown-code-block");
       const tools = block.querySelector(".tools").getBoundingClientRect();
       const buttons = [...block.querySelectorAll(".tools button")].map((b) => b.getBoundingClientRect());
       const code = block.querySelector(".cm-content");
       return {
         header: tools.height,
         header_top: tools.top - block.getBoundingClientRect().top,
         buttons: buttons.map((b) => [b.top >= tools.top - 0.5 && b.bottom <= tools.bottom + 0.5, b.height]),
         code: background_of(code).map(Math.round),
         page: background_of(block.closest(".pane-scroller")).map(Math.round),
         font: getComputedStyle(code).fontFamily,
         scrolls: getComputedStyle(block.querySelector(".cm-scroller")).overflowX,
       };`,
    );
    expect(block.header).toBeGreaterThan(0);
    expect(block.header).toBeLessThanOrEqual(28);
    expect(block.header_top).toBeLessThan(2);
    expect(block.buttons).toEqual([
      [true, expect.any(Number)],
      [true, expect.any(Number)],
    ]);
    expect(block.code).not.toEqual(block.page);
    expect(block.font).toMatch(/monospace/);
    expect(block.scrolls).toBe("auto");
  });

  it("keep a one-line table row within 2.2 line heights", async () => {
    await reveal("table");
    const rows = await page(
      `return [...document.querySelectorAll("${EDITOR} table tr")].map((tr) =>
         [tr.getBoundingClientRect().height, line_height(tr.querySelector("p"))]);`,
    );
    expect(rows).toHaveLength(4);
    for (const [height, line] of rows) expect(height).toBeLessThanOrEqual(2.2 * line);
  });

  it("set a footnote's number on the line of its text's first line", async () => {
    await reveal('dl[data-type="footnote_definition"]');
    const [number, line] = await page(
      `const dl = document.querySelector('${EDITOR} dl[data-type="footnote_definition"]');
       const n = dl.querySelector("dt").getBoundingClientRect();
       const l = first_line(dl.querySelector("dd"));
       return [[n.top, n.bottom], [l.top, l.bottom]];`,
    );
    expect(number[0]).toBeLessThan(line[1]);
    expect(line[0]).toBeLessThan(number[1]);
  });
});

describe("themes", () => {
  it.each(THEMES)("give body, link and code text a contrast of at least 4.5 in %s", async (theme) => {
    await reveal(".milkdown-code-block", ".milkdown-code-block .cm-line");
    await set_theme(theme);
    const ratios = await page(
      `const editor = document.querySelector("${EDITOR}");
       const of = (selector) => contrast(editor.querySelector(selector));
       return {
         body: of(".ProseMirror > p"),
         link: of(".ProseMirror > p a"),
         inline_code: of(".ProseMirror > p code"),
         block_code: of(".milkdown-code-block .cm-line"),
       };`,
    );
    for (const [what, ratio] of Object.entries(ratios)) expect(ratio, what).toBeGreaterThanOrEqual(4.5);
  });
});

// The whole document, scrolled through and stacked into one picture.
async function save_document_picture(file) {
  const scroller = `${EDITOR}`.replace(" .pane-editor", " .pane-scroller");
  const [top, left, width, height, total] = await js(
    app,
    `const s = document.querySelector(arguments[0]);
     const r = s.getBoundingClientRect();
     return [r.top, r.left, s.clientWidth, s.clientHeight, s.scrollHeight];`,
    [scroller],
  );
  const ratio = await js(app, "return devicePixelRatio");
  const out = new PNG({ width: Math.round(width * ratio), height: Math.round(total * ratio) });
  for (let y = 0; y < total; y += height) {
    const at = await jsAsync(
      app,
      `const [selector, y, done] = arguments;
       const s = document.querySelector(selector);
       s.scrollTop = y;
       setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => done(s.scrollTop))), 300);`,
      [scroller, y],
    );
    const shot = PNG.sync.read(await app.session.screenshot());
    const rows = Math.round(Math.min(height, total - at) * ratio);
    PNG.bitblt(shot, out, Math.round(left * ratio), Math.round(top * ratio), out.width, rows, 0, Math.round(at * ratio));
  }
  mkdirSync(REPORTS, { recursive: true });
  writeFileSync(join(REPORTS, file), PNG.sync.write(out));
}

describe("pictures for review", () => {
  it.each(["github", "night"])("are saved of the whole document in %s", async (theme) => {
    // As opened: the tests above may have changed it.
    expect(await openText(app, FIXTURE)).toBe(true);
    await set_theme(theme);
    const file = `editor-blocks-${theme}.png`;
    await save_document_picture(file);
    expect(readFileSync(join(REPORTS, file)).length).toBeGreaterThan(1000);
  });
});
