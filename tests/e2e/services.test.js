import { execFile } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { describe, expect, inject, it } from "vitest";
import { appsClosedAfterEach, startApp, waitFor, windowOf, xdotool } from "./lib/app.js";

const display = inject("display");
const run = promisify(execFile);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const apps = appsClosedAfterEach();

// Nothing the page is allowed to try may leave the machine.
const LOCAL_PROXY = { https_proxy: "http://127.0.0.1:9", HTTPS_PROXY: "http://127.0.0.1:9", no_proxy: "", NO_PROXY: "" };
// Key presses make the view draw; a shader cache still being written as the
// test's folder is removed would fail the clean-up.
const QUIET = { ...LOCAL_PROXY, MESA_SHADER_CACHE_DISABLE: "true" };

async function start(options = {}) {
  const app = await startApp(display, { ...options, env: { ...QUIET, ...options.env } });
  return apps.track(app);
}

const x = (app, ...args) => xdotool(display, ...args);

// Native key presses go to the focused window; no window manager runs here.
async function press(app, ...keys) {
  const window = await waitFor(() => windowOf(app.pid(), display), { what: "the window" });
  await x(app, "windowfocus", "--sync", window);
  for (const key of keys) await x(app, "key", "--clearmodifiers", key);
}

async function listen_to_menu(app) {
  await app.session.executeAsync(
    `const done = arguments[0]; window.menu_events = [];
     window.velmo_bridge_for_testing.listen("menu", (id) => window.menu_events.push(id)).then(() => done());`,
  );
}
const menu_events = (app) => app.session.execute("return window.menu_events");

describe("the menu's accelerators", () => {
  it("reach the page as menu events, before the focused field sees them", async () => {
    const app = await start();
    await listen_to_menu(app);
    await app.session.execute(
      `const input = document.createElement("input"); input.id = "field"; document.body.append(input); input.focus();`,
    );
    await press(app, "ctrl+shift+h", "F1", "ctrl+shift+backslash", "ctrl+backslash", "ctrl+slash");
    await waitFor(async () => (await menu_events(app)).length >= 5, { what: "five menu events" });
    await sleep(200);
    expect(await menu_events(app)).toEqual(["search_folder", "help", "swap_panes", "toggle_split", "source"]);
    expect(await app.session.execute("return document.getElementById('field').value")).toBe("");
  });

  it("leave Ctrl+C to the page, which copies through the web view", async () => {
    const app = await start();
    await listen_to_menu(app);
    await app.session.execute(
      `const input = document.createElement("input"); input.value = "copied from the page";
       document.body.append(input); input.focus(); input.select();`,
    );
    await press(app, "ctrl+c");
    const pasted = await waitFor(
      async () => {
        const { stdout } = await run("xclip", ["-o", "-selection", "clipboard"], { env: { ...process.env, DISPLAY: display } });
        return stdout === "copied from the page" && stdout;
      },
      { what: "the copied text" },
    );
    expect(pasted).toBe("copied from the page");
    expect(await menu_events(app)).toEqual([]);
  });
});

describe("the content-security policy", () => {
  it("is the page's header: it blocks inline scripts, network images and fetches, and allows style attributes", async () => {
    const app = await start();
    const outcome = await app.session.executeAsync(
      `const done = arguments[0];
       const violations = [];
       document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
       window.inline_ran = false;
       const script = document.createElement("script");
       script.textContent = "window.inline_ran = true";
       document.body.append(script);
       const image = new Promise((resolve) => {
         const img = new Image();
         img.onload = () => resolve("loaded");
         img.onerror = () => resolve("blocked");
         img.src = "https://127.0.0.1:9/x.png";
       });
       const fetched = fetch("https://127.0.0.1:9/feed.json").then(() => "fetched", () => "blocked");
       const styled = document.createElement("div");
       styled.setAttribute("style", "color: rgb(1, 2, 3)");
       document.body.append(styled);
       Promise.all([image, fetched]).then(([image, fetched]) => setTimeout(() => done({
         inline_ran: window.inline_ran, image, fetched, violations,
         color: getComputedStyle(styled).color,
       }), 100));`,
    );
    expect(outcome.inline_ran).toBe(false);
    expect(outcome.image).toBe("blocked");
    expect(outcome.fetched).toBe("blocked");
    expect(outcome.color).toBe("rgb(1, 2, 3)");
    expect(outcome.violations.some((d) => d.startsWith("script-src"))).toBe(true);
    expect(outcome.violations.some((d) => d.startsWith("img-src"))).toBe(true);
    expect(outcome.violations.some((d) => d.startsWith("connect-src"))).toBe(true);

    const header = await app.session.executeAsync(
      `const done = arguments[0];
       fetch("/index.html").then((r) => done(r.headers.get("Content-Security-Policy")), (e) => done("failed: " + e));`,
    );
    expect(header).toMatch(
      /^default-src 'self'; script-src 'self'( 'sha256-[A-Za-z0-9+/=]+')+; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' ipc:; object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'none'$/,
    );
  });
});

describe("the shell's operations from the page", () => {
  it("open only web and mail addresses and fetch only the feed", async () => {
    const app = await start();
    const outcome = await app.session.executeAsync(
      `const done = arguments[0]; const b = window.velmo_bridge_for_testing;
       const settle = (p) => p.then((v) => "ok " + JSON.stringify(v), (e) => "error " + e);
       Promise.all([
         settle(b.open_url("file:///etc/passwd")),
         settle(b.open_url("tel:+390000")),
         settle(b.http_fetch("https://127.0.0.1:9/downloads/latest.json")),
         settle(b.invoke("plugin:dialog|ask", { message: "x" })),
       ]).then(done);`,
    );
    expect(outcome).toEqual([
      "error file:///etc/passwd: url not allowed",
      "error tel:+390000: url not allowed",
      "error https://127.0.0.1:9/downloads/latest.json: url not allowed",
      "error plugin:dialog|ask not allowed",
    ]);
  });
});

describe("page services", () => {
  it("ask before discarding through the native question, titled Velmo", async () => {
    const folder = mkdtempSync(join(tmpdir(), "velmo-dialogs-"));
    const answers = join(folder, "answers");
    writeFileSync(answers, "true\nfalse\n");
    const scripted = await start({ env: { VELMO_TEST_DIALOGS: answers } });
    const outcome = await scripted.session.executeAsync(
      `const done = arguments[0]; const s = window.velmo_services_for_testing;
       Promise.all([s.confirm_discard("x"), s.confirm_discard("y")]).then(done, (e) => done("error " + e));`,
    );
    const log = readFileSync(`${answers}.log`, "utf8").trim().split("\n").map((line) => JSON.parse(line));
    // The two calls are two requests in flight at once, and either may reach
    // the shell first: the n-th question shown takes the n-th answer, and each
    // call must get the answer of its own question.
    const shown = log.map((l) => [l.dialog, l.title, l.kind, l.text]);
    expect([...shown].sort((a, b) => a[3].localeCompare(b[3]))).toEqual([
      ["message", "Velmo", "warning", "x"],
      ["message", "Velmo", "warning", "y"],
    ]);
    const answer_of = Object.fromEntries(log.map((l, n) => [l.text, [true, false][n]]));
    expect(outcome).toEqual([answer_of.x, answer_of.y]);
    for (const l of log) expect(l.options).toMatchObject({ okLabel: "Discard", cancelLabel: "Cancel", ask: true });
    rmSync(folder, { recursive: true, force: true });
  });
});
