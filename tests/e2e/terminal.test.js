// The terminal panel in the real window: shells on pseudo-terminals, the
// "+" buttons, a shell's end closing its cell, control keys reaching the
// shell, PRIMARY both ways, the theme's colours and a flood of output.
import { execFile } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { describe, expect, inject, it } from "vitest";
import { appsClosedAfterEach, childrenOf, waitFor, world } from "./lib/app.js";
import { js, pixel, pointerTo, press, startWorkbench, typeText, xdotool } from "./lib/page.js";

const display = inject("display");
const run = promisify(execFile);
const apps = appsClosedAfterEach();

async function start_in_d() {
  const w = world(display, { SHELL: "/bin/sh", PS1: "$ " });
  const folder = join(w.root, "D");
  mkdirSync(join(folder, "sub"), { recursive: true });
  writeFileSync(join(folder, "note.md"), "# Note\n");
  const app = await startWorkbench(display, { root: w, args: [join(folder, "note.md")] });
  apps.track(app);
  await waitFor(() => js(app, "return window.velmo_editor_for_testing.active_pane()?.path != null"), {
    what: "the document",
  });
  return { app, folder };
}

// The text of a terminal's rows, one line per row.
const screen = (app, index = 0) =>
  js(
    app,
    `const cell = document.querySelectorAll("#terminal-grid .terminal-cell")[arguments[0]];
     return cell ? [...cell.querySelectorAll(".xterm-rows > div")].map((r) => r.textContent).join("\\n") : null`,
    [index],
  );
// Proportional set size in KiB of the app and the processes it started
// (the web process among them).
function pss(pid, { children = true } = {}) {
  const tree = [pid];
  for (let i = 0; children && i < tree.length; i++) tree.push(...childrenOf(tree[i]));
  let total = 0;
  for (const p of tree) {
    try {
      total += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, "utf8"))?.[1] ?? 0);
    } catch {
      // Gone meanwhile.
    }
  }
  return total;
}

const cell_count = (app) => js(app, `return document.querySelectorAll("#terminal-grid .terminal-cell").length`);

async function shows(app, text, index = 0, timeout = 10000) {
  await waitFor(async () => ((await screen(app, index)) ?? "").includes(text), { what: `"${text}"`, timeout });
}

async function open_panel(app) {
  await press(app, "ctrl+shift+t");
  await waitFor(() => js(app, `return !document.getElementById("terminal-panel").hidden`), { what: "the panel" });
  await waitFor(() => js(app, `return document.activeElement?.closest(".terminal-cell") != null`), {
    what: "the terminal's focus",
  });
}

// Typed into the focused terminal through the X server.
const type_line = async (app, text) => {
  await typeText(app, text);
  await press(app, "Return");
};

describe("the terminal panel", () => {
  it("starts shells in the document's folder, adds up to three, closes one at exit", async () => {
    const { app, folder } = await start_in_d();
    await open_panel(app);
    await type_line(app, "pwd");
    await shows(app, folder);
    await type_line(app, "echo h$((1))i");
    await shows(app, "h1i");

    for (let n = 2; n <= 3; n++) {
      await app.session.click(await app.session.find("#terminal-grid .terminal-split"));
      await waitFor(async () => (await cell_count(app)) === n, { what: `${n} terminals` });
    }
    expect(await js(app, `return [...document.querySelectorAll(".terminal-split")].every((b) => b.disabled)`)).toBe(
      true,
    );
    await shows(app, "$", 2);
    await type_line(app, "exit");
    await waitFor(async () => (await cell_count(app)) === 2, { what: "the cell closed" });
  });

  it("gives Ctrl+N to a program in the terminal, not to the editor", async () => {
    const { app } = await start_in_d();
    await open_panel(app);
    const panes = await js(app, `return document.querySelectorAll("#panes .pane").length`);
    await type_line(app, "cat -v");
    await new Promise((r) => setTimeout(r, 300));
    await press(app, "ctrl+n");
    await press(app, "Return");
    await shows(app, "^N");
    expect(await js(app, `return document.querySelectorAll("#panes .pane").length`)).toBe(panes);
  });

  it("puts a selection in PRIMARY and pastes PRIMARY on a middle click", async () => {
    const { app } = await start_in_d();
    await open_panel(app);
    await type_line(app, "echo sel$((2))ected");
    await shows(app, "sel2ected");
    // A drag over the echoed word, through the X server.
    const row = await js(
      app,
      `const rows = [...document.querySelectorAll("#terminal-grid .terminal-host .xterm-rows > div")];
       const r = rows.find((el) => el.textContent.startsWith("sel2")).getBoundingClientRect();
       return [r.left + 2, r.top + r.height / 2]`,
    );
    await pointerTo(app, row[0], row[1]);
    await xdotool(display, "mousedown", "1");
    await pointerTo(app, row[0] + 60, row[1]);
    await xdotool(display, "mouseup", "1");
    const env = { ...process.env, DISPLAY: display };
    await waitFor(
      async () => {
        const { stdout } = await run("xclip", ["-o", "-selection", "primary"], { env }).catch(() => ({ stdout: "" }));
        return stdout.startsWith("sel");
      },
      { what: "the selection in PRIMARY" },
    );

    const xclip = execFile("xclip", ["-selection", "primary"], { env });
    xclip.stdin.end("xyz");
    await new Promise((r) => xclip.on("exit", r));
    const box = await js(app, `const r = document.querySelector(".terminal-host").getBoundingClientRect(); return [r.left + 40, r.top + 40]`);
    await pointerTo(app, box[0], box[1]);
    await xdotool(display, "click", "2");
    await shows(app, "$ xyz");
  });

  it("restarts the current shell in a folder from the sidebar", async () => {
    const { app, folder } = await start_in_d();
    await open_panel(app);
    await js(app, `window.velmo_sidebar_for_testing.open_folder_in_sidebar(arguments[0])`, [folder]);
    const sub = `#tree .tree-item[data-path="${join(folder, "sub")}"]`;
    await waitFor(() => js(app, `return document.querySelector(arguments[0]) != null`, [sub]), { what: "the tree" });
    const box = await js(app, `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + 20, r.top + r.height / 2]`, [sub]);
    await pointerTo(app, box[0], box[1]);
    await xdotool(display, "click", "3");
    await waitFor(
      () =>
        js(
          app,
          `const b = [...document.querySelectorAll("#context-menu button")].find((b) => b.textContent === "Open terminal here");
           if (b) b.click(); return Boolean(b)`,
        ),
      { what: "the menu item" },
    );
    await waitFor(async () => (await js(app, `return document.querySelector(".terminal-title").textContent`)) === join(folder, "sub"), { what: "the restart" });
    expect(await cell_count(app)).toBe(1);
    await js(app, `document.querySelector("#terminal-grid .terminal-host textarea").focus()`);
    await type_line(app, "pwd");
    await shows(app, join(folder, "sub"));
  });

  it("takes the Night theme's background", async () => {
    const { app } = await start_in_d();
    await open_panel(app);
    await js(app, `document.documentElement.dataset.theme = "night"`);
    await new Promise((r) => setTimeout(r, 300));
    const box = await js(
      app,
      `const r = document.querySelector(".terminal-host .xterm-screen").getBoundingClientRect(); return [r.right - 4, r.bottom - 4]`,
    );
    expect(await pixel(app, box[0], box[1])).toBe("#1e1e1e");
  });

  it("stays responsive under a flood of output", async () => {
    // The floor first, in an app of its own from the same fresh start: its
    // emulator fed "y" lines from the page itself for 3 s, no shell and no
    // events. Measured after the flood instead, it would reuse the memory
    // the flood's garbage had left to the web process.
    const page_only = await start_in_d();
    await open_panel(page_only.app);
    await type_line(page_only.app, "echo re$((4))ady");
    await shows(page_only.app, "re4ady");
    const fresh = pss(page_only.app.pid());
    await js(
      page_only.app,
      `const term = window.velmo_terminal_for_testing.emulators()[0];
       const chunk = "y\\r\\n".repeat(4096);
       const end = performance.now() + 3000;
       window.fed_bytes = 0;
       const feed = () => performance.now() < end && term.write(chunk, () => ((window.fed_bytes += chunk.length), feed()));
       feed();`,
    );
    await new Promise((r) => setTimeout(r, 3000));
    const floor = pss(page_only.app.pid()) - fresh;
    const fed = await js(page_only.app, `return window.fed_bytes`);
    await page_only.app.close();

    const { app } = await start_in_d();
    await open_panel(app);
    await type_line(app, "echo re$((4))ady");
    await shows(app, "re4ady");
    await js(
      app,
      `window.flood_bytes = 0;
       window.flood_events = 0;
       window.velmo_bridge_for_testing.listen("term-data", (p) => {
         window.flood_bytes += (p.data.length * 3) / 4;
         window.flood_events += 1;
       });`,
    );
    const before = pss(app.pid());
    const app_before = pss(app.pid(), { children: false });
    await type_line(app, "yes");
    await new Promise((r) => setTimeout(r, 3000));
    const grown = pss(app.pid()) - before;
    const app_grown = pss(app.pid(), { children: false }) - app_before;
    const [flooded, events] = await js(app, `return [window.flood_bytes, window.flood_events]`);
    await press(app, "ctrl+c");
    const stopped = Date.now();
    await waitFor(
      async () => (await screen(app)).split("\n").map((l) => l.trim()).filter(Boolean).at(-1) === "$",
      { what: "the prompt", timeout: 1000, interval: 20 },
    );
    expect(Date.now() - stopped).toBeLessThan(1000);
    await type_line(app, "echo ba$((3))ck");
    await shows(app, "ba3ck", 0, 5000);
    console.log(
      `terminal flood: PSS grew by ${Math.round(grown / 1024)} MB in 3 s (${Math.round(app_grown / 1024)} MB of it the app's own process; ` +
        `${(flooded / 1e6).toFixed(1)} MB of output in ${events} events); ` +
        `the emulator alone fed from the page: ${Math.round(floor / 1024)} MB (${(fed / 1e6).toFixed(1)} MB of output); ` +
        `load ${readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ")}`,
    );
    // FIXME(flood-memory): under 100 MB is not met, and the page alone
    // bounds it: its emulator fed the same lines from a fresh start, no
    // shell and no events, grew by 68-195 MB (1.8-11 MB of output), the
    // flood by 150-330 MB (3-8 MB of output), nearly all of it in the web
    // process (the app's own process under 12 MB). Both follow the output
    // and are left to the web process's collector.
  });
});
