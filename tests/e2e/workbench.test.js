import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { PNG } from "pngjs";
import { describe, expect, inject, it } from "vitest";
import { appsClosedAfterEach, geometry, pressKeys, startApp, waitFor, windowOf, world, xdotool as xdo } from "./lib/app.js";

const display = inject("display");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const apps = appsClosedAfterEach();

// The update check at start must not leave the machine.
const OFFLINE = { https_proxy: "http://127.0.0.1:9", HTTPS_PROXY: "http://127.0.0.1:9", no_proxy: "", NO_PROXY: "" };

async function start(options = {}) {
  const app = await startApp(display, { ...options, env: { ...OFFLINE, ...options.env } });
  apps.track(app);
  await waitFor(() => app.session.execute("return document.documentElement.dataset.workbench === 'started'"), {
    what: "the workbench's start-up",
  });
  return app;
}

const js = (app, script, args) => app.session.execute(script, args);
const window_of = (app) => waitFor(() => windowOf(app.pid(), display), { what: "the window" });
const press = async (app, ...keys) => pressKeys(await window_of(app), display, ...keys);
const xdotool = (...args) => xdo(display, ...args);

// Two frames later the view shows what the page last changed.
const painted = (app) =>
  app.session.executeAsync("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");

const pane_state = (app) =>
  js(
    app,
    `return [...document.querySelectorAll("#panes > .pane")].map((pane) => ({
       title: pane.querySelector(".pane-title").textContent,
       active: pane.classList.contains("active"),
       focused: pane.contains(document.activeElement),
     }));`,
  );

describe("the workbench at start", () => {
  it("shows one Untitled pane, 12 toolbar buttons and the status bar", async () => {
    const app = await start();
    expect(await app.session.title()).toBe("Untitled | Velmo");
    expect(await pane_state(app)).toEqual([{ title: "Untitled", active: true, focused: false }]);
    const toolbar = await js(
      app,
      `return [...document.querySelectorAll("#toolbar [data-action]")]
         .filter((b) => b.getBoundingClientRect().width > 0).map((b) => b.dataset.action);`,
    );
    expect(toolbar).toHaveLength(12);
    expect(toolbar).not.toContain("swap_panes");
    expect(await js(app, "return document.getElementById('status-text').textContent")).toBe("0 words  ·  0 characters");
    await waitFor(async () => /^v0\.6\.0 \(\w+\)$/.test(await js(app, "return document.getElementById('status-version').textContent")), {
      what: "the version in the status bar",
    });
  });
});

describe("the About dialog", () => {
  it("shows the program's 128 × 128 icon and the version", async () => {
    const app = await start();
    await js(app, "window.__velmo_event('menu', 'about')");
    await waitFor(
      () => js(app, "const i = document.getElementById('about-icon'); return i.complete && i.naturalWidth === 128"),
      { what: "the icon" },
    );
    expect(await js(app, "return document.getElementById('about-version').textContent")).toMatch(/^Version 0\.6\.0 \(\w+\)$/);
  });
});

describe("the palette", () => {
  it("opens with Ctrl+Shift+P, filters by words and closes with Escape", async () => {
    const app = await start();
    await press(app, "ctrl+shift+p");
    await waitFor(() => js(app, "return document.getElementById('palette')?.open === true"), { what: "the palette" });
    await xdotool("type", "--delay", "20", "exp pdf");
    const labels = () =>
      js(app, "return [...document.querySelectorAll('#palette [role=option] .palette-label')].map((e) => e.textContent)");
    await waitFor(async () => (await labels()).length === 2, { what: "two entries" });
    expect(await labels()).toEqual(["Export: PDF...", "Export: Default PDF settings..."]);
    await press(app, "Escape");
    await waitFor(() => js(app, "return document.getElementById('palette').open === false"), { what: "the palette to close" });
  });
});

describe("split view", () => {
  it("splits with Ctrl+Backslash, switches with F6 and closes the second pane again", async () => {
    const app = await start();
    await press(app, "ctrl+backslash");
    await waitFor(async () => (await pane_state(app)).length === 2, { what: "two panes" });
    await waitFor(async () => (await pane_state(app))[1].focused, { what: "the new pane's focus" });
    expect(await pane_state(app)).toEqual([
      { title: "Untitled", active: false, focused: false },
      { title: "Untitled", active: true, focused: true },
    ]);
    expect(await js(app, "return document.querySelector('#toolbar [data-action=swap_panes]').hidden")).toBe(false);

    await press(app, "F6");
    await waitFor(async () => (await pane_state(app))[0].focused, { what: "the first pane's focus" });
    expect((await pane_state(app)).map((p) => p.active)).toEqual([true, false]);

    await press(app, "ctrl+backslash");
    await waitFor(async () => (await pane_state(app)).length === 1, { what: "one pane" });
    expect(await js(app, "return document.querySelector('#toolbar [data-action=swap_panes]').hidden")).toBe(true);
  });
});

describe("themes", () => {
  // A pixel of the empty pane, below its header, as the screenshot shows it.
  async function pane_colour(app) {
    await painted(app);
    const [x, y] = await js(
      app,
      `const r = document.querySelector("#panes .pane-scroller").getBoundingClientRect();
       return [Math.round((r.left + r.right) / 2 * devicePixelRatio), Math.round((r.top + 200) * devicePixelRatio)];`,
    );
    const shot = PNG.sync.read(await app.session.screenshot());
    const at = (shot.width * y + x) * 4;
    return "#" + [0, 1, 2].map((i) => shot.data[at + i].toString(16).padStart(2, "0")).join("");
  }

  async function choose(app, label) {
    await app.session.click(await app.session.find("#theme-button"));
    const option = await js(
      app,
      `return [...document.querySelectorAll("#theme-list [role=option]")].findIndex((o) => o.textContent === arguments[0]);`,
      [label],
    );
    await app.session.click(await app.session.find(`#theme-list [role=option]:nth-child(${option + 1})`));
  }

  it("paints the pane in each theme's background and keeps the choice across starts", async () => {
    const w = world(display);
    const app = await start({ root: w });
    const seen = [];
    for (const label of ["Night", "Slate", "Newsprint", "GitHub"]) {
      await choose(app, label);
      seen.push(await pane_colour(app));
    }
    expect(seen).toEqual(["#1e1e1e", "#263238", "#f3f2ee", "#ffffff"]);
    await choose(app, "Night");
    await apps.close(app);

    const again = await start({ root: w });
    expect(await js(again, "return document.documentElement.dataset.theme")).toBe("night");
    expect(await js(again, "return document.getElementById('theme-button').textContent")).toBe("Night ▾");
    expect(await pane_colour(again)).toBe("#1e1e1e");
  });
});

describe("zoom", () => {
  // Ctrl+wheel up at a point of the page, through the X server. GTK takes a
  // wheel step that comes before it knows the pointer's scroll position as
  // the start of its deltas and reports nothing for it: plain steps down go
  // first, until the page has seen one.
  async function ctrl_wheel_up(app, selector) {
    const window = await window_of(app);
    const { height } = await geometry(window, display);
    const [x, y, inner] = await js(
      app,
      `const r = document.querySelector(arguments[0]).getBoundingClientRect();
       window.wheel_steps = 0;
       document.addEventListener("wheel", () => window.wheel_steps++, true);
       return [Math.round(r.left + 40), Math.round(r.top + 200), innerHeight];`,
      [selector],
    );
    await xdotool("windowfocus", "--sync", window);
    // The view fills the window below the menu bar.
    await xdotool("mousemove", "--window", window, String(x), String(y + height - inner));
    await waitFor(
      async () => {
        await xdotool("click", "5");
        await sleep(150);
        return (await js(app, "return window.wheel_steps")) > 0;
      },
      { what: "a wheel step to reach the page" },
    );
    await xdotool("keydown", "ctrl");
    await xdotool("click", "4");
    await xdotool("keyup", "ctrl");
  }
  const zooms = (app) =>
    js(
      app,
      `const s = document.documentElement.style;
       return [s.getPropertyValue("--zoom") || "1", s.getPropertyValue("--sidebar-zoom") || "1"];`,
    );

  it("raises the text zoom over the document and the sidebar's over the sidebar", async () => {
    const app = await start();
    await ctrl_wheel_up(app, "#panes");
    await waitFor(async () => (await zooms(app))[0] === "1.1", { what: "the text zoom" });
    expect(await zooms(app)).toEqual(["1.1", "1"]);
    await ctrl_wheel_up(app, "#sidebar");
    await waitFor(async () => (await zooms(app))[1] === "1.1", { what: "the sidebar zoom" });
    expect(await zooms(app)).toEqual(["1.1", "1.1"]);
  });
});

describe("the close request", () => {
  it("asks before unsaved changes are lost, and Cancel keeps the window", async () => {
    const w = world(display);
    const answers = join(w.root, "answers");
    writeFileSync(answers, "false\n");
    const app = await start({ root: w, env: { VELMO_TEST_DIALOGS: answers } });
    await js(app, "document.querySelector('#panes .pane-editor .ProseMirror').focus()");
    await xdotool("windowfocus", "--sync", await window_of(app));
    await xdotool("type", "--delay", "20", "hello");
    await waitFor(async () => (await pane_state(app))[0].title === "● Untitled", { what: "the dirty mark" });

    await press(app, "ctrl+q");
    const asked = () => {
      try {
        return readFileSync(`${answers}.log`, "utf8").trim().split("\n").map((line) => JSON.parse(line));
      } catch {
        return null;
      }
    };
    await waitFor(asked, { what: "the question" });
    expect(asked().map((l) => [l.title, l.kind, l.text])).toEqual([
      ["Velmo", "warning", "You have unsaved changes. Discard them?"],
    ]);
    await sleep(500);
    expect(await window_of(app)).toBeTruthy();
    expect(await app.session.title()).toBe("● Untitled | Velmo");
  });
});
