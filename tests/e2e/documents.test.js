// Documents on disk: saving, autosave, changes made by another program,
// recovery after a forced end, and the version history.
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, inject, it } from "vitest";
import { appsClosedAfterEach, waitFor, world } from "./lib/app.js";
import { focusEditor, js, press, startWorkbench, typeText, windowOfApp, xdotool } from "./lib/page.js";

const display = inject("display");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const apps = appsClosedAfterEach();

async function start(options) {
  const app = await startWorkbench(display, options);
  return apps.track(app);
}

// A world holding D/a.md, with scripted native dialogs.
function setup(text = "alpha\n", answers = []) {
  const w = world(display);
  const folder = join(w.root, "D");
  mkdirSync(folder);
  const file = join(folder, "a.md");
  writeFileSync(file, text);
  const dialogs = join(w.root, "answers");
  writeFileSync(dialogs, answers.map((a) => JSON.stringify(a)).join("\n") + (answers.length ? "\n" : ""));
  return { w, file, dialogs, env: { VELMO_TEST_DIALOGS: dialogs } };
}

const asked = (dialogs) => {
  try {
    return readFileSync(`${dialogs}.log`, "utf8").trim().split("\n").filter(Boolean).map((line) => JSON.parse(line));
  } catch {
    return [];
  }
};

// The folder of a document's snapshots: FNV-1a 64 of the path's bytes.
function history_folder(w, path) {
  let hash = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(path, "utf8")) hash = BigInt.asUintN(64, (hash ^ BigInt(byte)) * 0x100000001b3n);
  return join(w.env.XDG_DATA_HOME, "org.velmo.Velmo", "history", hash.toString(16).padStart(16, "0"));
}
const snapshots = (w, path) => {
  try {
    return readdirSync(history_folder(w, path)).filter((name) => /^\d+\.md$/.test(name)).sort();
  } catch {
    return [];
  }
};

const titles = (app) => js(app, `return [...document.querySelectorAll("#panes .pane-title")].map((t) => t.textContent)`);
const pane_text = (app) =>
  js(app, "const t = window.velmo_editor_for_testing; return t.editor_markdown(t.active_pane())");

describe("saving", () => {
  it("opens the start-up file, marks it when typed into and writes it with Ctrl+S", async () => {
    const { w, file } = setup();
    const app = await start({ root: w, args: [file] });
    await waitFor(async () => (await app.session.title()) === "a.md | Velmo", { what: "the file's title" });
    expect(await titles(app)).toEqual(["a.md"]);

    await focusEditor(app);
    await typeText(app, "Hi ");
    await waitFor(async () => (await titles(app))[0] === "● a.md", { what: "the dirty mark" });
    await press(app, "ctrl+s");
    await waitFor(async () => (await app.session.title()) === "a.md | Velmo", { what: "the clean title" });
    expect(readFileSync(file, "utf8")).toBe(await pane_text(app));
    expect(readFileSync(file, "utf8")).toContain("Hi ");
    await waitFor(() => snapshots(w, file).length === 1, { what: "the snapshot" });
    const [snapshot] = snapshots(w, file);
    expect(readFileSync(join(history_folder(w, file), snapshot), "utf8")).toBe(readFileSync(file, "utf8"));
  });

  it("autosaves about 2 s after typing stops", async () => {
    const { w, file } = setup();
    const app = await start({ root: w, args: [file] });
    await waitFor(async () => (await titles(app))[0] === "a.md", { what: "the file" });
    await focusEditor(app);
    await typeText(app, "auto ");
    const typed = Date.now();
    await waitFor(() => readFileSync(file, "utf8").includes("auto "), { what: "the autosave", interval: 100 });
    const after = Date.now() - typed;
    expect(after).toBeGreaterThan(1500);
    expect(after).toBeLessThan(6000);
    await waitFor(async () => (await titles(app))[0] === "a.md", { what: "the clean mark" });
  });
});

describe("a change by another program", () => {
  it("is announced in the pane's bar within about 2 s, and Reload shows it", async () => {
    const { w, file } = setup();
    const app = await start({ root: w, args: [file] });
    await waitFor(async () => (await titles(app))[0] === "a.md", { what: "the file" });
    await xdotool(display, "windowfocus", "--sync", await windowOfApp(app));
    await sleep(100);
    writeFileSync(file, "written elsewhere\n");
    const bar = () =>
      js(app, `const b = document.querySelector(".pane.active .external-change"); return b.hidden ? null : b.textContent`);
    const since = Date.now();
    await waitFor(async () => (await bar()) !== null, { what: "the change bar", timeout: 8000 });
    expect(Date.now() - since).toBeLessThan(4500);
    expect(await js(app, `return document.querySelector(".pane.active .external-change-text").textContent`)).toBe(
      "a.md was changed outside Velmo.",
    );
    await app.session.click(await app.session.find(".pane.active .external-change-reload"));
    await waitFor(async () => (await pane_text(app)) === "written elsewhere\n", { what: "the reloaded text" });
    expect(await bar()).toBe(null);
  });
});

describe("recovery", () => {
  it("offers two unsaved documents back after kill -9, in two dirty panes", async () => {
    const { w, file, dialogs, env } = setup("alpha\n", [true]);
    const app = await start({ root: w, args: [file], env });
    await waitFor(async () => (await titles(app))[0] === "a.md", { what: "the file" });
    await press(app, "ctrl+backslash");
    await waitFor(async () => (await titles(app)).length === 2, { what: "the second pane" });
    await focusEditor(app);
    await typeText(app, "draft");
    // a.md last, so that its autosave is still 2 s away at the kill.
    await js(app, "document.querySelector('#panes > .pane .pane-editor .ProseMirror').focus()");
    await typeText(app, "A ");
    await waitFor(async () => (await titles(app)).join() === "● a.md,● Untitled", { what: "two dirty panes" });
    await sleep(1500);
    process.kill(app.pid(), "SIGKILL");
    await apps.close(app);

    const again = await start({ root: w, env });
    await waitFor(() => asked(dialogs).length === 1, { what: "the question" });
    expect(asked(dialogs).map((d) => [d.title, d.kind, d.text])).toEqual([
      ["Velmo", "info", "Recover 2 unsaved documents from the previous session?"],
    ]);
    await waitFor(async () => (await titles(again)).length === 2, { what: "two panes" });
    expect(await titles(again)).toEqual(["● a.md", "● Untitled"]);
    expect(readFileSync(file, "utf8")).toBe("alpha\n");
  });
});

describe("the version history", () => {
  const palette = async (app, words) => {
    await press(app, "ctrl+shift+p");
    await waitFor(() => js(app, "return document.getElementById('palette')?.open === true"), { what: "the palette" });
    await xdotool(display, "type", "--delay", "20", words);
    await press(app, "Return");
  };
  const toast = (app) => js(app, "const t = document.getElementById('toast'); return t.hidden ? null : t.textContent");

  it("needs a saved document", async () => {
    const app = await start();
    await palette(app, "version history");
    await waitFor(async () => (await toast(app)) === "Save the document first to have a history", { what: "the toast" });
  });

  it("lists the versions newest first and restores one as a single undo step", async () => {
    const { w, file } = setup("current\n");
    const folder = history_folder(w, file);
    mkdirSync(folder, { recursive: true });
    const old_id = Date.now() - 86_400_000;
    writeFileSync(join(folder, `${old_id}.md`), "old version\n");
    const app = await start({ root: w, args: [file] });
    await waitFor(async () => (await titles(app))[0] === "a.md", { what: "the file" });
    await focusEditor(app);
    await typeText(app, "saved ");
    await press(app, "ctrl+s");
    await waitFor(() => snapshots(w, file).length === 2, { what: "the save's snapshot" });
    await typeText(app, "unsaved ");
    await waitFor(async () => (await titles(app))[0] === "● a.md", { what: "the dirty mark" });
    const current = await pane_text(app);

    await palette(app, "version history");
    await waitFor(() => js(app, "return document.getElementById('history-dialog').open"), { what: "the dialog" });
    const labels = await js(app, "return [...document.querySelectorAll('#history-list button')].map((b) => b.textContent)");
    expect(labels).toHaveLength(2);
    expect(labels[1]).toBe(
      await js(app, `return new Date(${old_id}).toLocaleString() + " (12 B)"`),
    );
    await app.session.click(await app.session.find("#history-list li:nth-child(2) button"));
    await waitFor(() => js(app, "return !document.getElementById('history-restore').disabled"), { what: "the selection" });
    expect(await js(app, "return document.getElementById('history-source').value")).toBe("old version\n");
    await app.session.click(await app.session.find("#history-restore"));
    await waitFor(async () => (await pane_text(app)) === "old version\n", { what: "the restored text" });
    await waitFor(() => snapshots(w, file).length === 3, { what: "the snapshot before the restore" });
    const newest = snapshots(w, file).at(-1);
    expect(readFileSync(join(folder, newest), "utf8")).toBe(current);

    await focusEditor(app);
    await press(app, "ctrl+z");
    await waitFor(async () => (await pane_text(app)) === current, { what: "the undone restore" });
  });
});
