import { describe, expect, inject, it } from "vitest";
import { appsClosedAfterEach, waitFor } from "./lib/app.js";
import {
  focusEditor,
  js,
  openText,
  painted,
  pixel,
  pointerTo,
  press,
  startWorkbench,
  typeText,
  xdotool,
} from "./lib/page.js";

const display = inject("display");
const apps = appsClosedAfterEach();

async function start() {
  const app = await startWorkbench(display);
  return apps.track(app);
}

const editor = ".pane.active .pane-editor";
const until = (app, script, what, args) => waitFor(() => js(app, script, args), { what });

// The word around the caret: in the source text area, or in the editor.
const caret_word = (app) =>
  js(
    app,
    `const source = document.querySelector(".pane.active .pane-source");
     let text, at;
     if (!source.hidden) {
       text = source.value;
       at = source.selectionStart;
     } else {
       const t = window.velmo_editor_for_testing;
       const { $from } = t.editor_view(t.active_pane()).state.selection;
       text = $from.parent.textContent;
       at = $from.parentOffset;
     }
     const start = text.slice(0, at).search(/\\S*$/);
     const end = at + text.slice(at).search(/\\s|$/);
     return text.slice(start, end);`,
  );

describe("writing in the editor", () => {
  it("shows typed **x** bold, with faint markers beside the cursor", async () => {
    const app = await start();
    await focusEditor(app);
    await typeText(app, "**x**");
    await until(app, `return document.querySelector("${editor} strong")?.textContent === "x"`, "the bold x");
    const markers = await js(
      app,
      `return [...document.querySelectorAll("${editor} .syntax-marker")].map((m) =>
         [m.textContent, Number(getComputedStyle(m).opacity), m.getBoundingClientRect().width > 0]);`,
    );
    expect(markers.map(([text]) => text)).toEqual(["**", "**"]);
    for (const [, opacity, shown] of markers) {
      expect(opacity).toBeLessThan(1);
      expect(shown).toBe(true);
    }
  });

  it("shows a typed $x^2$ as a KaTeX formula", async () => {
    const app = await start();
    await focusEditor(app);
    await typeText(app, "Area $x^2$");
    await until(app, `return document.querySelector("${editor} .math-inline .katex-html") !== null`, "the formula");
    const box = await js(app, `const r = document.querySelector("${editor} .math-inline .katex").getBoundingClientRect(); return [r.width, r.height];`);
    expect(box[0]).toBeGreaterThan(0);
    expect(box[1]).toBeGreaterThan(0);
    expect(await js(app, `return getComputedStyle(document.querySelector("${editor} .katex")).fontFamily`)).toMatch(/KaTeX_Main/);
  });

  it("shows a note alert with its title and a border in the note colour", async () => {
    const app = await start();
    await openText(app, "> [!NOTE]\n> Keep this in mind.\n");
    const title = await js(app, `return getComputedStyle(document.querySelector("${editor} blockquote"), "::before").content`);
    expect(title).toBe('"Note"');
    const [x, y] = await js(
      app,
      `const r = document.querySelector("${editor} blockquote").getBoundingClientRect(); return [r.left + 2, (r.top + r.bottom) / 2];`,
    );
    expect(await pixel(app, x, y)).toBe("#4493f8");
  });

  it("keeps the caret line at 40 % of the pane in typewriter mode", async () => {
    const app = await start();
    const paragraphs = Array.from({ length: 120 }, (_, i) => `Paragraph number ${i} of the long text.`).join("\n\n");
    await openText(app, `${paragraphs}\n`);
    await js(app, "document.body.classList.add('typewriter')");
    await focusEditor(app);
    await press(app, ...Array.from({ length: 60 }, () => "Down"));
    await painted(app);
    const [caret, top, height] = await js(
      app,
      `const scroller = document.querySelector(".pane.active .pane-scroller").getBoundingClientRect();
       const range = getSelection().getRangeAt(0).getBoundingClientRect();
       return [range.top, scroller.top, scroller.height];`,
    );
    expect(Math.abs(caret - (top + 0.4 * height))).toBeLessThan(40);
  });
});

describe("native accelerators", () => {
  it("Ctrl+Shift+Y opens the front matter with \"title: \" and the caret after it", async () => {
    const app = await start();
    await focusEditor(app);
    await press(app, "ctrl+shift+y");
    await until(app, "return document.activeElement?.closest('.pane-frontmatter') !== null", "the front matter's focus");
    const area = await js(
      app,
      `const d = document.querySelector(".pane.active .pane-frontmatter"); const t = d.querySelector("textarea");
       return [d.hidden, d.open, t.value, t.selectionStart, t.selectionEnd, document.activeElement === t];`,
    );
    expect(area).toEqual([false, true, "title: ", 7, 7, true]);
  });

  it("Ctrl+/ shows the source with the caret in its word, and back again", async () => {
    const app = await start();
    await openText(app, "# Heading\n\nalpha bravo charlie delta\n");
    await focusEditor(app);
    await press(app, "ctrl+End", ...Array.from({ length: 16 }, () => "Left"));
    expect(await caret_word(app)).toBe("bravo");
    await press(app, "ctrl+slash");
    await until(app, "return document.activeElement?.classList.contains('pane-source') === true", "the source");
    expect(await js(app, "return document.querySelector('.pane.active .pane-editor').hidden")).toBe(true);
    expect(await caret_word(app)).toBe("bravo");
    await press(app, "ctrl+slash");
    await until(app, "return document.querySelector('.pane.active .pane-source').hidden", "the editor");
    expect(await caret_word(app)).toBe("bravo");
  });
});

describe("links and tables", () => {
  it("Ctrl+click on a link to #intro scrolls to its heading", async () => {
    const app = await start();
    const filler = Array.from({ length: 80 }, (_, i) => `Line ${i}.`).join("\n\n");
    await openText(app, `# Intro\n\n${filler}\n\n[back to the start](#intro)\n`);
    await js(app, "const s = document.querySelector('.pane.active .pane-scroller'); s.scrollTop = s.scrollHeight;");
    await painted(app);
    const [x, y] = await js(
      app,
      `const r = document.querySelector("${editor} a").getBoundingClientRect(); return [r.left + 8, (r.top + r.bottom) / 2];`,
    );
    await pointerTo(app, x, y);
    await xdotool(display, "keydown", "ctrl");
    await xdotool(display, "click", "1");
    await xdotool(display, "keyup", "ctrl");
    await until(
      app,
      `const s = document.querySelector(".pane.active .pane-scroller").getBoundingClientRect();
       const h = document.querySelector("${editor} h1").getBoundingClientRect();
       return Math.abs(h.top - s.top) < 2;`,
      "the heading at the top",
    );
  });

  it("Insert table with 3 × 3 makes a table with a header row, the cursor in its first cell", async () => {
    const app = await start();
    await focusEditor(app);
    await js(app, "window.__velmo_event('menu', 'insert_table')");
    await until(app, "return document.getElementById('table-dialog').open", "the dialog");
    expect(await js(app, "return [document.getElementById('table-rows').value, document.getElementById('table-cols').value]")).toEqual(["3", "3"]);
    await app.session.click(await app.session.find("#table-form button[type=submit]"));
    await until(app, `return document.querySelector("${editor} table") !== null`, "the table");
    const shape = await js(
      app,
      `const table = document.querySelector("${editor} table");
       const rows = [...table.querySelectorAll("tr")].map((tr) => [...tr.children].map((c) => c.tagName));
       const at = getSelection().anchorNode;
       const cell = (at.nodeType === 1 ? at : at.parentElement).closest("th, td");
       return { rows, first: cell === table.querySelector("tr").firstElementChild };`,
    );
    expect(shape).toEqual({
      rows: [
        ["TH", "TH", "TH"],
        ["TD", "TD", "TD"],
        ["TD", "TD", "TD"],
      ],
      first: true,
    });
  });
});
