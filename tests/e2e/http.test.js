// The HTTP request runner in the real window: the send buttons of ```http
// blocks, the host question (scripted native dialogs), requests reaching
// the test peer, response references between requests, the keys and the
// context menu, and the response panel with its Copy button.
import { execFile } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { start_route_peer } from "../support/http_peer.mjs";
import { appsClosedAfterEach, waitFor, world } from "./lib/app.js";
import { js, openText, painted, pointerTo, press, startWorkbench, xdotool } from "./lib/page.js";

const run = promisify(execFile);
const display = inject("display");
const apps = appsClosedAfterEach();
const REPORTS = process.env.VELMO_REPORTS || join(process.env.VELMO_BUILD || join(import.meta.dirname, "../../build"), "test-reports");

let peer;
beforeAll(async () => {
  peer = await start_route_peer({
    "/hello": { headers: { "Content-Type": "text/plain" }, body: "hello" },
    "/login": { headers: { "Content-Type": "application/json" }, body: '{"token":"tok-123","id":12345678901234567890}' },
    "/echo": { echo: true },
  });
});
afterAll(() => peer.close());

async function start(answers) {
  const w = world(display);
  mkdirSync(join(w.root, "D"), { recursive: true });
  const dialogs = join(w.root, "answers");
  writeFileSync(dialogs, answers.map((a) => JSON.stringify(a)).join("\n") + "\n");
  const app = await startWorkbench(display, {
    root: w,
    env: { VELMO_TEST_DIALOGS: dialogs, no_proxy: "127.0.0.1,localhost", NO_PROXY: "127.0.0.1,localhost" },
  });
  apps.track(app);
  const asked = () => {
    try {
      return readFileSync(`${dialogs}.log`, "utf8").trim().split("\n").filter(Boolean).map((l) => JSON.parse(l));
    } catch {
      return [];
    }
  };
  return { app, asked };
}

const summary = (app) => js(app, `return document.getElementById("http-summary").textContent`);
const output = (app) => js(app, `return document.getElementById("http-output").textContent`);
const history = (app) => js(app, `return [...document.getElementById("http-history").options].map((o) => o.textContent)`);
const blocks = ".pane.active .milkdown-code-block";
const buttons_in = (app, block) =>
  js(app, `return document.querySelectorAll(arguments[0])[arguments[1]]?.querySelectorAll("button.http-send").length ?? -1`, [blocks, block]);

// Marks the n-th matching element and clicks it through WebDriver.
async function click_nth(app, selector, n) {
  await waitFor(
    () =>
      js(
        app,
        `const e = document.querySelectorAll(arguments[0])[arguments[1]]; if (!e) return false;
         document.querySelectorAll("[data-e2e]").forEach((x) => x.removeAttribute("data-e2e"));
         e.setAttribute("data-e2e", "target"); return true`,
        [selector, n],
      ),
    { what: `${selector} #${n}` },
  );
  await app.session.click(await app.session.find('[data-e2e="target"]'));
}

const line_box = (app, block, line) =>
  js(
    app,
    `const b = document.querySelectorAll(arguments[0])[arguments[1]];
     const r = b?.querySelectorAll(".cm-line")[arguments[2]]?.getBoundingClientRect();
     return r ? { x: r.left + 20, y: r.top + r.height / 2 } : null`,
    [blocks, block, line],
  );

describe("the HTTP request runner", () => {
  it("asks, sends, shows the response, chains responses and copies", async () => {
    const base = peer.base;
    const port = peer.port;
    const { app, asked } = await start([true, true, false]);
    await openText(
      app,
      "# Requests\n\n```http\nGET " +
        `${base}/hello` +
        "\n```\n\n```http\n# @name login\nPOST " +
        `${base}/login` +
        "\n\n###\nGET " +
        `${base}/echo?t={{login.response.body.$.token}}&id={{login.response.body.$.id}}` +
        "\n```\n",
    );
    await waitFor(async () => (await buttons_in(app, 0)) === 1 && (await buttons_in(app, 1)) === 2, {
      what: "the send buttons",
    });
    expect(await js(app, `return document.querySelector("button.http-send").textContent`)).toBe("Send request");
    expect(await js(app, `return document.getElementById("http-panel").hidden`)).toBe(true);

    // The first request to the host asks.
    await click_nth(app, `${blocks} button.http-send`, 0);
    await waitFor(async () => /^200 OK · \d+ ms · 5 B$/.test(await summary(app)), { what: "the response" });
    expect(asked().map((d) => [d.dialog, d.title, d.kind, d.text, d.options.okLabel, d.options.cancelLabel])).toEqual([
      ["message", "Velmo", "warning", `Host: 127.0.0.1:${port}\n\nGET ${base}/hello`, "Send", "Cancel"],
    ]);
    expect(await output(app)).toBe("hello");
    expect(await js(app, `return document.getElementById("http-panel").hidden`)).toBe(false);

    // Ctrl+Alt+R in the block sends again, unasked.
    await click_nth(app, `${blocks} .cm-line`, 0);
    await press(app, "ctrl+alt+r");
    await waitFor(async () => (await history(app)).length === 2, { what: "the second response" });
    expect(asked()).toHaveLength(1);

    // The login request, then one that carries its token: a secret, asked about.
    await click_nth(app, `${blocks} button.http-send`, 1);
    await waitFor(async () => (await history(app)).length === 3, { what: "the login" });
    expect(asked()).toHaveLength(1);
    await click_nth(app, `${blocks} button.http-send`, 2);
    await waitFor(async () => (await history(app)).length === 4, { what: "the echo" });
    expect(asked()).toHaveLength(2);
    expect(asked()[1].text).toContain("It sends values of: login.response.body.$.token, login.response.body.$.id");
    const echoed = JSON.parse(await output(app));
    expect(echoed.url).toBe("/echo?t=tok-123&id=12345678901234567890");
    expect(await summary(app)).toMatch(/^200 OK · \d+ ms · \d+ B$/);
    expect((await history(app))[0]).toBe(`200 GET ${base}/echo?t=tok-123&id=12345678901234567890`);

    // The headers tab, and a look at the panel as the user sees it.
    await click_nth(app, "#http-panel [data-http-tab='headers']", 0);
    expect(await output(app)).toContain("content-type: application/json");
    await click_nth(app, "#http-panel [data-http-tab='body']", 0);
    await painted(app);
    mkdirSync(REPORTS, { recursive: true });
    writeFileSync(join(REPORTS, "http-panel.png"), await app.session.screenshot());

    // Copy fills the system clipboard.
    const shown = await output(app);
    await click_nth(app, "#http-copy", 0);
    await waitFor(
      async () => {
        const { stdout } = await run("xclip", ["-o", "-selection", "clipboard"], { env: { ...process.env, DISPLAY: display } });
        return stdout === shown;
      },
      { what: "the copied response" },
    );

    // A right-click in a block offers "Send request".
    const box = await line_box(app, 0, 0);
    await pointerTo(app, box.x, box.y);
    await xdotool(app.display, "click", "3");
    await waitFor(() => js(app, `return !document.getElementById("context-menu").hidden`), { what: "the menu" });
    const labels = await js(app, `return [...document.querySelectorAll("#context-menu button span")].map((s) => s.textContent)`);
    expect(labels).toContain("Send request");
    await press(app, "Escape");

    // Another host asks; Cancel leaves the panel as it was.
    const before = [await summary(app), await output(app), await history(app)];
    await js(
      app,
      `const t = window.velmo_editor_for_testing;
       return t.load_document(t.active_pane(), null, "\`\`\`http\\nGET http://localhost:${port}/hello\\n\`\`\`\\n")`,
    );
    await waitFor(async () => (await buttons_in(app, 0)) === 1 && (await buttons_in(app, 1)) === -1, {
      what: "the new document",
    });
    await click_nth(app, `${blocks} button.http-send`, 0);
    await waitFor(() => asked().length === 3, { what: "the third question" });
    expect(asked()[2].text).toBe(`Host: localhost:${port}\n\nGET http://localhost:${port}/hello`);
    await painted(app);
    expect([await summary(app), await output(app), await history(app)]).toEqual(before);
  });
});
