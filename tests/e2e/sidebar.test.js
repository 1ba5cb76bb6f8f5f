// The sidebar in the real window: opening a folder, the tree kept current,
// the right-click menu's file actions, the outline, the folder search and the
// sidebar's width across a restart.
import { execFile } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { describe, expect, inject, it } from "vitest";
import { appsClosedAfterEach, waitFor, world } from "./lib/app.js";
import { js, pointerTo, press, startWorkbench, windowOfApp, xdotool } from "./lib/page.js";

const display = inject("display");
const run = promisify(execFile);
const apps = appsClosedAfterEach();

async function start(options) {
  const app = await startWorkbench(display, options);
  return apps.track(app);
}

// A world with the folder D (sub/ with two files, notes.md, x.md), whose
// "Open folder..." dialog answers D.
function setup(extra_env = {}) {
  const w = world(display);
  const folder = join(w.root, "D");
  mkdirSync(join(folder, "sub"), { recursive: true });
  writeFileSync(join(folder, "sub", "inner.md"), "# Inner\n");
  writeFileSync(join(folder, "sub", "second.md"), "second\n");
  writeFileSync(join(folder, "notes.md"), "# Notes\n\nneedle one\n\n## Part\n\nneedle two\n\nneedle three\n");
  writeFileSync(join(folder, "x.md"), "# X\n");
  const dialogs = join(w.root, "answers");
  writeFileSync(dialogs, JSON.stringify(folder) + "\n");
  return { w, folder, env: { VELMO_TEST_DIALOGS: dialogs, ...extra_env } };
}

const rows = (app) => js(app, `return [...document.querySelectorAll("#tree .tree-item")].map((b) => b.dataset.path)`);
const row_selector = (path) => `#tree .tree-item[data-path="${path}"]`;
const click = async (app, selector) => app.session.click(await app.session.find(selector));

// The pointer over an element's middle, once the page has seen it there: on
// a busy machine the window may still be settling when the test moves on.
async function hover(app, selector) {
  await js(app, `if (!("e2e_hover" in window)) {
    window.e2e_hover = null;
    document.addEventListener("pointermove", (event) => (window.e2e_hover = event.target), true);
  }`);
  let nudge = 0;
  await waitFor(
    async () => {
      const box = await js(app, `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]`, [selector]);
      nudge = (nudge + 1) % 3;
      await pointerTo(app, box[0] + nudge, box[1]);
      return js(app, `return !!window.e2e_hover && document.querySelector(arguments[0]).contains(window.e2e_hover)`, [selector]);
    },
    { what: `the pointer over ${selector}`, interval: 100 },
  );
}

// Then a press of the given button, with modifier keys held.
async function mouse(app, selector, button, modifiers = []) {
  await hover(app, selector);
  for (const key of modifiers) await xdotool(app.display, "keydown", key);
  await xdotool(app.display, "click", String(button));
  for (const key of modifiers) await xdotool(app.display, "keyup", key);
}

const menu_item = (app, label) =>
  waitFor(
    () =>
      js(
        app,
        `const b = [...document.querySelectorAll("#context-menu button")].find((b) => b.textContent === arguments[0]);
         if (!b) return false; b.setAttribute("data-e2e", "target"); return true`,
        [label],
      ),
    { what: `the menu item ${label}` },
  ).then(() => click(app, '#context-menu button[data-e2e="target"]'));

async function open_d(app, folder) {
  await click(app, "#folder-name");
  await waitFor(() => js(app, `return !document.getElementById("recent-menu").hidden`), { what: "the recent menu" });
  await click(app, "#recent-menu .recent-item:last-child");
  await waitFor(async () => (await rows(app)).includes(join(folder, "x.md")), { what: "the tree" });
  // The refresh runs while the window has the focus; no window manager gives it here.
  await xdotool(display, "windowfocus", "--sync", await windowOfApp(app));
}

describe("the folder tree", () => {
  it("opens the folder chosen, and follows what another program does to it", async () => {
    const { w, folder, env } = setup();
    const app = await start({ root: w, env });
    await open_d(app, folder);
    expect(await js(app, `return document.getElementById("folder-name").textContent`)).toBe("D");
    const listed = await app.invoke("list_dir", { path: folder });
    expect(await rows(app)).toEqual(listed.value.map((entry) => entry.path));

    await click(app, row_selector(join(folder, "sub")));
    await waitFor(async () => (await rows(app)).includes(join(folder, "sub", "inner.md")), { what: "the subfolder" });
    writeFileSync(join(folder, "new.md"), "new\n");
    const since = Date.now();
    await waitFor(async () => (await rows(app)).includes(join(folder, "new.md")), { what: "new.md", timeout: 6000 });
    expect(Date.now() - since).toBeLessThan(3000);
    expect(await rows(app)).toEqual([
      join(folder, "sub"),
      join(folder, "sub", "inner.md"),
      join(folder, "sub", "second.md"),
      join(folder, "new.md"),
      join(folder, "notes.md"),
      join(folder, "x.md"),
    ]);
    expect(await js(app, `return document.querySelector(arguments[0]).classList.contains("open")`, [row_selector(join(folder, "sub"))])).toBe(true);

    rmSync(join(folder, "sub"), { recursive: true });
    await waitFor(async () => !(await rows(app)).some((path) => path.includes("/sub")), { what: "the subfolder gone", timeout: 6000 });
    expect(await rows(app)).toEqual([join(folder, "new.md"), join(folder, "notes.md"), join(folder, "x.md")]);
  });

  it("deletes a file to the Trash from its right-click menu", async () => {
    const { w, folder, env } = setup();
    const app = await start({ root: w, env });
    await open_d(app, folder);
    const file = join(folder, "x.md");
    await mouse(app, row_selector(file), 3);
    await menu_item(app, "Delete");
    await waitFor(() => js(app, `return !!document.querySelector(".confirm-box .danger")`), { what: "the question" });
    await click(app, ".confirm-box .danger");
    await waitFor(async () => !(await rows(app)).includes(file), { what: "the row gone" });
    expect(existsSync(file)).toBe(false);
    const trash = join(w.env.XDG_DATA_HOME, "Trash");
    expect(readdirSync(join(trash, "files"))).toEqual(["x.md"]);
    expect(readFileSync(join(trash, "info", "x.md.trashinfo"), "utf8")).toContain(`Path=${file}`);
  });

  it("copies a folder's path to the clipboard and the primary selection", async () => {
    const { w, folder, env } = setup();
    const app = await start({ root: w, env });
    await open_d(app, folder);
    const sub = join(folder, "sub");
    await mouse(app, row_selector(sub), 3);
    await menu_item(app, "Copy absolute path");
    const read = async (selection) =>
      (await run("xclip", ["-o", "-selection", selection], { env: { ...process.env, DISPLAY: display } })).stdout;
    await waitFor(async () => (await read("clipboard")) === sub, { what: "the clipboard" });
    expect(await read("primary")).toBe(sub);
  });

  it("opens a folder in the default file manager", async () => {
    const { w, folder, env } = setup();
    const out = join(w.root, "opened");
    const script = join(w.root, "file-manager");
    writeFileSync(script, `#!/bin/sh\nprintf '%s' "$1" > '${out}'\n`);
    chmodSync(script, 0o755);
    const apps_dir = join(w.env.XDG_DATA_HOME, "applications");
    mkdirSync(apps_dir, { recursive: true });
    writeFileSync(
      join(apps_dir, "velmo-test-files.desktop"),
      `[Desktop Entry]\nType=Application\nName=Test files\nExec=${script} %f\nMimeType=inode/directory;\n`,
    );
    writeFileSync(join(w.env.XDG_CONFIG_HOME, "mimeapps.list"), "[Default Applications]\ninode/directory=velmo-test-files.desktop\n");
    const app = await start({ root: w, env });
    await open_d(app, folder);
    const sub = join(folder, "sub");
    await mouse(app, row_selector(sub), 3);
    await menu_item(app, "Open in file manager");
    await waitFor(() => existsSync(out) && readFileSync(out, "utf8") === sub, { what: "the file manager's argument" });
  });
});

describe("panes, outline and search", () => {
  it("opens with Alt in a second pane, outlines the active one and opens a search hit", async () => {
    const { w, folder, env } = setup();
    const app = await start({ root: w, env });
    await open_d(app, folder);
    await click(app, row_selector(join(folder, "x.md")));
    await waitFor(async () => (await app.session.title()) === "x.md | Velmo", { what: "x.md" });
    await mouse(app, row_selector(join(folder, "notes.md")), 1, ["alt"]);
    await waitFor(() => js(app, `return document.querySelectorAll("#panes .pane").length === 2`), { what: "the second pane" });
    await waitFor(async () => (await app.session.title()) === "notes.md | Velmo", { what: "notes.md" });

    await click(app, '.tab[data-tab="outline"]');
    const outline = () => js(app, `return [...document.querySelectorAll("#outline li")].map((li) => li.textContent)`);
    await waitFor(async () => (await outline()).join() === "Notes,Part", { what: "the outline of notes.md" });
    await mouse(app, "#panes .pane:first-child .pane-scroller", 1);
    await waitFor(async () => (await outline()).join() === "X", { what: "the outline following the pane" });
    if (process.env.SIDEBAR_SHOT) writeFileSync(process.env.SIDEBAR_SHOT, await app.session.screenshot());

    await press(app, "ctrl+shift+h");
    await waitFor(() => js(app, `return document.activeElement?.id === "folder-search-input"`), { what: "the search field" });
    await js(app, `document.getElementById("folder-search-input").value = "needle"`);
    await press(app, "Return");
    const status = () => js(app, `return document.getElementById("folder-search-status").textContent`);
    await waitFor(async () => (await status()) === "3 results in 1 files", { what: "the search's status" });
    await waitFor(async () => (await app.session.title()) === "x.md | Velmo", { what: "x.md active" });
    await click(app, "#folder-search-results .search-hit");
    await waitFor(async () => (await app.session.title()) === "notes.md | Velmo", { what: "the hit's file" });
  });
});

describe("the width", () => {
  it("keeps a dragged width across a restart", async () => {
    const { w, env } = setup();
    const app = await start({ root: w, env });
    const box = await js(app, `const r = document.getElementById("sidebar-resizer").getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]`);
    await hover(app, "#sidebar-resizer");
    await xdotool(display, "mousedown", "1");
    await pointerTo(app, 300, box[1]);
    await pointerTo(app, 341, box[1]);
    await xdotool(display, "mouseup", "1");
    const width = () => js(app, `return document.getElementById("sidebar").getBoundingClientRect().width`);
    await waitFor(async () => Math.abs((await width()) - 342) <= 2, { what: "the dragged width" });
    const dragged = await js(app, `return document.getElementById("app").style.getPropertyValue("--sidebar-width")`);
    await apps.close(app);

    const again = await start({ root: w, env });
    expect(await js(again, `return document.getElementById("app").style.getPropertyValue("--sidebar-width")`)).toBe(dragged);
  });
});
