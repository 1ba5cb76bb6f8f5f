// The editing tools in the real window: the find bar, the editor's
// right-click menu and spell checking with the system's dictionaries.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, inject, it } from "vitest";
import { appsClosedAfterEach, waitFor, world } from "./lib/app.js";
import { PNG } from "pngjs";
import { focusEditor, js, openText, painted, pointerTo, press, startWorkbench, typeText, windowOfApp, xdotool } from "./lib/page.js";

const display = inject("display");
const apps = appsClosedAfterEach();

async function start(options) {
  const app = await startWorkbench(display, options);
  return apps.track(app);
}

const markdown = (app) => js(app, "const t = window.velmo_editor_for_testing; return t.editor_markdown(t.active_pane())");
const count = (app) => js(app, `return document.getElementById("search-count").textContent`);
const click = async (app, selector) => app.session.click(await app.session.find(selector));
const menu_action = (app, id) => js(app, "window.__velmo_event('menu', arguments[0])", [id]);

// The box of the first occurrence of `word` in the active editor's text, in page pixels.
const word_box = (app, word) =>
  js(
    app,
    `const root = document.querySelector("#panes .pane.active .pane-editor");
     const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
     for (let node = walker.nextNode(); node; node = walker.nextNode()) {
       const at = node.data.indexOf(arguments[0]);
       if (at < 0) continue;
       const range = document.createRange();
       range.setStart(node, at);
       range.setEnd(node, at + arguments[0].length);
       const r = range.getBoundingClientRect();
       return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
     }
     return null;`,
    [word],
  );

async function right_click_word(app, word) {
  const box = await waitFor(() => word_box(app, word), { what: `the word ${word}` });
  await pointerTo(app, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  await xdotool(app.display, "click", "3");
  await waitFor(() => js(app, `return !document.getElementById("context-menu").hidden`), { what: "the menu" });
}

// Red pixels of the web view's spelling marker in the lower part of the
// word's box and just below it.
async function red_under(app, word) {
  await painted(app);
  const box = await word_box(app, word);
  const ratio = await js(app, "return devicePixelRatio");
  const shot = PNG.sync.read(await app.session.screenshot());
  let red = 0;
  const top = Math.round((box.top + (box.bottom - box.top) * 0.6) * ratio);
  const bottom = Math.round((box.bottom + 4) * ratio);
  for (let y = top; y <= bottom && y < shot.height; y++) {
    for (let x = Math.round(box.left * ratio); x <= Math.round(box.right * ratio) && x < shot.width; x++) {
      const at = (shot.width * y + x) * 4;
      const [r, g, b] = [shot.data[at], shot.data[at + 1], shot.data[at + 2]];
      if (r > 150 && g < 110 && b < 110) red++;
    }
  }
  return red;
}

const menu_titles = (app) => js(app, `return [...document.querySelectorAll("#context-menu .title")].map((t) => t.textContent)`);

const menu_item = (app, label) =>
  waitFor(
    () =>
      js(
        app,
        `const b = [...document.querySelectorAll("#context-menu button")].find((b) => b.querySelector("span")?.textContent === arguments[0]);
         if (!b) return false; b.setAttribute("data-e2e", "target"); return true`,
        [label],
      ),
    { what: `the menu item ${label}` },
  ).then(() => pointer_click(app, '#context-menu button[data-e2e="target"]'));

// A real press of the pointer's first button on the element's middle.
async function pointer_click(app, selector) {
  const [x, y] = await js(app, `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]`, [selector]);
  await pointerTo(app, x, y);
  await xdotool(app.display, "click", "1");
  await js(app, `document.querySelector(arguments[0])?.removeAttribute("data-e2e")`, [selector]);
}

describe("find and replace", () => {
  it("counts, steps and replaces all", async () => {
    const app = await start();
    await openText(app, "one two one two one\n");
    await focusEditor(app);
    await press(app, "ctrl+f");
    await waitFor(() => js(app, `return document.activeElement?.id === "search-input"`), { what: "the query field" });
    await typeText(app, "one");
    await waitFor(async () => (await count(app)) === "1/3", { what: "1/3" });
    expect(await js(app, `return document.querySelectorAll(".pane-editor .search-match").length`)).toBe(3);
    await press(app, "Return");
    await waitFor(async () => (await count(app)) === "2/3", { what: "2/3" });
    await press(app, "ctrl+h");
    if (process.env.VELMO_REPORTS) writeFileSync(join(process.env.VELMO_REPORTS, "find-bar.png"), await app.session.screenshot());
    await click(app, "#replace-input");
    await typeText(app, "1");
    await press(app, "ctrl+Return");
    await waitFor(() => js(app, `return document.getElementById("toast").textContent === "Replaced 3 matches"`), {
      what: "the toast",
    });
    expect(await markdown(app)).toBe("1 two 1 two 1\n");
  });

  it("lets a code block's own editor draw its match and make it current", async () => {
    const app = await start();
    await openText(app, "one\n\n```js\nlet one = 1;\n```\n");
    await waitFor(() => js(app, `return !!document.querySelector(".milkdown-code-block .cm-content")`), {
      what: "the code block's editor",
    });
    await focusEditor(app);
    await press(app, "ctrl+f");
    await typeText(app, "one");
    await waitFor(() => js(app, `return document.querySelectorAll(".cm-content .search-match").length === 1`), {
      what: "the code block's highlight",
    });
    expect(await js(app, `return document.querySelectorAll(".cm-content .search-current").length`)).toBe(0);
    await press(app, "Return");
    await waitFor(() => js(app, `return document.querySelectorAll(".cm-content .search-current").length === 1`), {
      what: "the code block's current match",
    });
    expect(await count(app)).toBe("2/2");
  });

  it("opens a folder search hit with the query and its count", async () => {
    const w = world(display);
    const folder = join(w.root, "D");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, "notes.md"), "needle one\n\nneedle two\n");
    const app = await start({ root: w });
    await js(app, "return window.velmo_sidebar_for_testing.open_folder_in_sidebar(arguments[0])", [folder]);
    await xdotool(display, "windowfocus", "--sync", await windowOfApp(app));
    await press(app, "ctrl+shift+h");
    await waitFor(() => js(app, `return document.activeElement?.id === "folder-search-input"`), { what: "the search field" });
    await js(app, `document.getElementById("folder-search-input").value = "needle"`);
    await press(app, "Return");
    await waitFor(() => js(app, `return !!document.querySelector("#folder-search-results .search-hit")`), { what: "a hit" });
    await click(app, "#folder-search-results .search-hit");
    await waitFor(async () => (await app.session.title()) === "notes.md | Velmo", { what: "the hit's file" });
    await waitFor(async () => (await count(app)) === "1/2", { what: "the count" });
    expect(await js(app, `return document.getElementById("search-input").value`)).toBe("needle");
    expect(await js(app, `return document.getElementById("search-bar").hidden`)).toBe(false);
  });
});

describe("spelling and the editor's menu", () => {
  it("suggests for a misspelling and replaces it; nothing in mode off or in code", async () => {
    const app = await start();
    await menu_action(app, "spell_en");
    await openText(app, "start\n");
    await focusEditor(app);
    await press(app, "End");
    await typeText(app, " teh ");
    expect(await js(app, `const e = document.querySelector(".pane.active .pane-editor"); return [e.spellcheck, e.lang]`)).toEqual([true, "en"]);
    await waitFor(async () => (await red_under(app, "teh")) > 3, { what: "the spelling marker under teh" });
    if (process.env.VELMO_REPORTS) writeFileSync(join(process.env.VELMO_REPORTS, "spelling-typed.png"), await app.session.screenshot());
    expect(await red_under(app, "start")).toBe(0);
    // View ▸ Spellcheck ▸ Off takes the marker away; English again for the menu.
    await menu_action(app, "spell_off");
    await waitFor(async () => (await red_under(app, "teh")) === 0, { what: "no spelling marker in mode off" });
    await menu_action(app, "spell_en");

    await right_click_word(app, "teh");
    expect(await menu_titles(app)).toContain("Suggestions");
    if (process.env.VELMO_REPORTS) writeFileSync(join(process.env.VELMO_REPORTS, "editor-menu.png"), await app.session.screenshot());
    await menu_item(app, "the");
    await waitFor(async () => /^start the\b/.test(await markdown(app)), { what: "the replaced word" });

    await openText(app, "a teh b\n\n```\nteh\n```\n");
    await waitFor(() => js(app, `return !!document.querySelector(".milkdown-code-block .cm-content")`), {
      what: "the code block's editor",
    });
    const code_box = await js(app, `const r = document.querySelector(".cm-content .cm-line").getBoundingClientRect(); return [r.left + 10, r.top + r.height / 2]`);
    await pointerTo(app, code_box[0], code_box[1]);
    await xdotool(app.display, "click", "3");
    await waitFor(() => js(app, `return !document.getElementById("context-menu").hidden`), { what: "the menu" });
    expect(await menu_titles(app)).not.toContain("Suggestions");
    await press(app, "Escape");

    await menu_action(app, "spell_off");
    expect(await js(app, `return document.querySelector(".pane.active .pane-editor").spellcheck`)).toBe(false);
    await right_click_word(app, "teh");
    expect(await menu_titles(app)).not.toContain("Suggestions");
  });

  it("adds a table row from the menu, and cuts a selection kept by the right-click", async () => {
    const app = await start();
    await openText(app, "| a | b |\n| - | - |\n| 1 | 2 |\n");
    await right_click_word(app, "1");
    await menu_item(app, "Table");
    await menu_item(app, "Row below");
    await waitFor(() => js(app, `return document.querySelectorAll(".pane-editor tr").length === 3`), { what: "the new row" });

    await openText(app, "cut this text\n");
    await js(
      app,
      `const t = window.velmo_editor_for_testing; const view = t.editor_view(t.active_pane());
       const sel = view.state.selection.constructor.create(view.state.doc, 5, 9);
       view.dispatch(view.state.tr.setSelection(sel)); view.focus();`,
    );
    await right_click_word(app, "this");
    expect(await js(app, `const t = window.velmo_editor_for_testing; const s = t.editor_view(t.active_pane()).state.selection; return [s.from, s.to]`)).toEqual([5, 9]);
    await menu_item(app, "Cut");
    await waitFor(async () => (await markdown(app)) === "cut  text\n", { what: "the cut" });
  });
});
