// The browser pane in the real window: a child web view over the cell's
// placeholder, serving pages of a local peer only (127.0.0.1). What the
// child view draws is read from the X server, since the main view's
// screenshot leaves it out.
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { ROOT, appsClosedAfterEach, waitFor, world } from "./lib/app.js";
import { js, openText, pointerTo, press, startWorkbench, windowOfApp, xdotool } from "./lib/page.js";
import { PAGE_A_BACKGROUND, REPORT_CSV, start_http_peer } from "../support/http_peer.mjs";

const display = inject("display");
const run = promisify(execFile);
let peer;
let xpixel;
const apps = appsClosedAfterEach();

beforeAll(async () => {
  peer = await start_http_peer();
  const tools = join(world(display).root, "tools");
  mkdirSync(tools, { recursive: true });
  xpixel = join(tools, "xpixel");
  await run("cc", ["-O1", "-o", xpixel, join(ROOT, "tests/support/xpixel.c"), "-lX11"]);
});
afterAll(() => peer.close());
async function start(answers = []) {
  const w = world(display, { SHELL: "/bin/sh" });
  const folder = join(w.root, "D");
  mkdirSync(join(folder, "out"), { recursive: true });
  const dialogs = join(w.root, "answers");
  writeFileSync(dialogs, answers.map((a) => JSON.stringify(a)).join("\n") + "\n");
  const app = await startWorkbench(display, {
    root: w,
    env: { VELMO_TEST_DIALOGS: dialogs, no_proxy: "127.0.0.1", NO_PROXY: "127.0.0.1" },
  });
  apps.track(app);
  return { app, folder, cache: join(w.root, "cache", "org.velmo.Velmo") };
}

const field = (app) =>
  js(app, `const f = document.querySelector(".browser-address"); return f ? {value: f.value, title: f.title} : null`);
const host_rect = (app) =>
  js(app, `const r = document.querySelector(".browser-host")?.getBoundingClientRect();
           return r ? {x: r.left, y: r.top, width: r.width, height: r.height} : null`);

// Page coordinates to the screen's: the window's place plus the menu bar.
async function screen_point(app, x, y) {
  const window = await windowOfApp(app);
  const { stdout } = await xdotool(app.display, "getwindowgeometry", window);
  const [, left, top, , height] = stdout.match(/Position: (\d+),(\d+)[\s\S]*Geometry: (\d+)x(\d+)/).map(Number);
  const inner = await js(app, "return innerHeight");
  return [Math.round(left + x), Math.round(top + height - inner + y)];
}
async function screen_pixel(app, x, y) {
  const [sx, sy] = await screen_point(app, x, y);
  const { stdout } = await run(xpixel, [String(sx), String(sy)], { env: { ...process.env, DISPLAY: app.display } });
  return stdout.trim();
}
// A point inside the pane's page, `dy` below its top.
async function click_in_pane(app, dy) {
  const r = await host_rect(app);
  const [sx, sy] = await screen_point(app, r.x + 20, r.y + dy);
  await xdotool(app.display, "mousemove", String(sx), String(sy), "click", "1");
}
const shows = (app, path) =>
  waitFor(async () => (await field(app))?.value === peer.url(path), { what: `the field showing ${path}` });
const pane_colour_is = (app, colour) =>
  waitFor(
    async () => {
      const r = await host_rect(app);
      return (await screen_pixel(app, r.x + r.width - 10, r.y + r.height - 10)) === colour;
    },
    { what: `the pane in ${colour}` },
  );

async function open_by_link(app, path) {
  await openText(app, `[the page](${peer.url(path)})\n`);
  const link = await js(app, `const r = document.querySelector("#panes .pane.active a[href]").getBoundingClientRect();
                               return {x: r.left + 5, y: r.top + r.height / 2}`);
  await pointerTo(app, link.x, link.y);
  await xdotool(app.display, "keydown", "ctrl", "click", "1", "keyup", "ctrl");
  await waitFor(() => js(app, `return document.querySelector(".browser-cell") != null`), { what: "the cell" });
}

const toast = (app) => js(app, `const t = document.getElementById("toast"); return t.hidden ? null : [t.textContent, t.dataset.kind]`);

describe("the browser pane", () => {
  it("shows a page, follows links, goes back and reloads", async () => {
    const { app } = await start();
    await open_by_link(app, "/a");
    await shows(app, "/a");
    await waitFor(async () => (await field(app)).title === "Page A", { what: "the title as tooltip" });
    await pane_colour_is(app, PAGE_A_BACKGROUND);

    await click_in_pane(app, 15);
    await shows(app, "/b");
    await js(app, `document.querySelector(".browser-back").click()`);
    await shows(app, "/a");
    const before = peer.count("/a");
    await js(app, `document.querySelector(".browser-reload").click()`);
    await waitFor(() => peer.count("/a") === before + 1, { what: "a second request for /a" });

    // A new target stays in the pane; the application keeps one window.
    await pane_colour_is(app, PAGE_A_BACKGROUND);
    await click_in_pane(app, 45);
    await waitFor(async () => (await field(app)).value === peer.url("/b?new"), { what: "/b?new in the pane" });
    const { stdout } = await xdotool(app.display, "search", "--onlyvisible", "--pid", String(app.pid()));
    expect(stdout.trim().split("\n").filter(Boolean)).toHaveLength(1);
  });

  it("hides and shows with the terminal panel without a new request", async () => {
    const { app } = await start();
    await open_by_link(app, "/a");
    await pane_colour_is(app, PAGE_A_BACKGROUND);
    const requests = peer.count("/a");
    const r = await host_rect(app);
    await js(app, `document.querySelector(".browser-cell .terminal-hide").click()`);
    await waitFor(() => js(app, `return document.getElementById("terminal-panel").hidden`), { what: "the hidden panel" });
    await waitFor(async () => (await screen_pixel(app, r.x + r.width - 10, r.y + r.height - 10)) !== PAGE_A_BACKGROUND, {
      what: "the page beneath",
    });
    await js(app, `document.getElementById("browser-toggle").click()`);
    await pane_colour_is(app, PAGE_A_BACKGROUND);
    expect(peer.count("/a")).toBe(requests);
    expect((await field(app)).value).toBe(peer.url("/a"));
  });

  it("saves a download where the user chose, and keeps it when that fails", async () => {
    const { app, folder, cache } = await start();
    const chosen = join(folder, "out", "report.csv");
    const missing = join(folder, "missing", "report.csv");
    writeFileSync(join(app.root, "answers"), [chosen, missing].map((a) => JSON.stringify(a)).join("\n") + "\n");
    await open_by_link(app, "/a");
    await pane_colour_is(app, PAGE_A_BACKGROUND);
    await click_in_pane(app, 75);
    await waitFor(async () => (await toast(app))?.[0] === `Saved ${chosen}`, { what: "the saved toast" });
    expect(readFileSync(chosen, "utf8")).toBe(REPORT_CSV);
    const downloads = join(cache, "downloads");
    expect(readdirSync(downloads)).toEqual([]);

    await click_in_pane(app, 75);
    await waitFor(async () => (await toast(app))?.[1] === "error", { what: "the error toast" });
    const [text] = await toast(app);
    const kept = readdirSync(downloads).map((d) => join(downloads, d, "report.csv"));
    expect(kept).toHaveLength(1);
    expect(text).toBe(`${missing}: No such file or directory (the download was kept at ${kept[0]})`);
    expect(readFileSync(kept[0], "utf8")).toBe(REPORT_CSV);
  });

  it("gives its pages no way to the commands or to the app's own page", async () => {
    const { app } = await start();
    await open_by_link(app, "/probe");
    await waitFor(async () => (await field(app)).title === "refused", { what: "the refused fetch" });
    // The page then tried to go to velmo://localhost/index.html: refused, with no "browser-url".
    await new Promise((resolve) => setTimeout(resolve, 1000));
    expect((await field(app)).value).toBe(peer.url("/probe"));
    await pane_colour_is(app, "#ffffff");
  });

  it("asks before taking the third terminal's place", async () => {
    const { app } = await start([true]);
    const cells = () => js(app, `return [...document.querySelectorAll("#terminal-grid .terminal-cell")].map((c) => c.className)`);
    await press(app, "ctrl+shift+t");
    await waitFor(async () => (await cells()).length === 1, { what: "the first terminal" });
    for (let n = 2; n <= 3; n++) {
      await app.session.click(await app.session.find("#terminal-grid .terminal-split"));
      await waitFor(async () => (await cells()).length === n, { what: `${n} terminals` });
    }
    await js(app, `document.getElementById("browser-toggle").click()`);
    await waitFor(async () => (await cells()).at(-1)?.includes("browser-cell"), { what: "the browser's cell" });
    expect(await cells()).toEqual(["terminal-cell", "terminal-cell", "terminal-cell browser-cell"]);
    const asked = readFileSync(join(app.root, "answers.log"), "utf8").trim().split("\n").map((l) => JSON.parse(l));
    expect(asked.map((a) => [a.dialog, a.options.okLabel])).toEqual([["message", "End shell"]]);
    expect(await js(app, `return document.getElementById("browser-toggle").getAttribute("aria-pressed")`)).toBe("true");
  });
});
