// Code blocks and images in the real window: highlight colours and the
// diagram preview, a pasted screenshot landing in the assets folder, the
// Insert image dialog, and remote images from the https test peer.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PNG } from "pngjs";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import { start_route_peer } from "../support/http_peer.mjs";
import { appsClosedAfterEach, waitFor, world } from "./lib/app.js";
import { focusEditor, js, jsAsync, openText, painted, pixel, press, startWorkbench, watchViolations } from "./lib/page.js";

const display = inject("display");
const apps = appsClosedAfterEach();
const REPORTS = process.env.VELMO_REPORTS || join(process.env.VELMO_BUILD || join(import.meta.dirname, "../../build"), "test-reports");

const LOCAL = { no_proxy: "127.0.0.1", NO_PROXY: "127.0.0.1" };
const menu_action = (app, id) => js(app, "window.__velmo_event('menu', arguments[0])", [id]);
const toast = (app) => js(app, `const t = document.getElementById("toast"); return t.hidden ? "" : t.textContent`);

// A PNG of one colour.
function png(width, height, [r, g, b]) {
  const image = new PNG({ width, height });
  for (let i = 0; i < width * height; i++) image.data.set([r, g, b, 255], i * 4);
  return PNG.sync.write(image);
}

// A world holding D/note.md, with scripted native dialogs.
function setup(text, answers = [], env = {}) {
  const w = world(display);
  const folder = join(w.root, "D");
  mkdirSync(folder);
  const file = join(folder, "note.md");
  writeFileSync(file, text);
  const dialogs = join(w.root, "answers");
  writeFileSync(dialogs, answers.map((a) => JSON.stringify(a)).join("\n") + (answers.length ? "\n" : ""));
  return { w, folder, file, env: { VELMO_TEST_DIALOGS: dialogs, ...LOCAL, ...env } };
}

async function start(options) {
  const app = await startWorkbench(display, options);
  return apps.track(app);
}

const first_image = (app) =>
  js(
    app,
    `const img = document.querySelector("#panes .pane.active .pane-editor img:not(.ProseMirror-separator)");
     return img ? { src: img.getAttribute("src"), width: img.naturalWidth, complete: img.complete } : null;`,
  );

describe("code blocks", () => {
  it("colours code, never spell-checks it, and previews a diagram", async () => {
    const app = await start({ env: LOCAL });
    await watchViolations(app);
    await openText(app, "```python\ndef f():\n    return 1\n```\n\n```mermaid\ngraph TD; A-->B\n```\n");
    const keyword = await waitFor(
      () =>
        js(
          app,
          `const span = [...document.querySelectorAll(".milkdown-code-block .cm-content span")]
             .find((s) => s.textContent === "def");
           return span && getComputedStyle(span).color;`,
        ),
      { what: "the highlighted keyword" },
    );
    expect(keyword).toBe("rgb(215, 58, 73)");
    expect(await js(app, `return document.querySelector(".milkdown-code-block .cm-content").getAttribute("spellcheck")`)).toBe(
      "false",
    );

    const preview = await waitFor(
      () =>
        js(
          app,
          `const blocks = [...document.querySelectorAll(".milkdown-code-block")];
           const block = blocks.find((b) => b.querySelector(".mermaid-diagram svg"));
           if (!block) return null;
           block.setAttribute("data-e2e", "mermaid");
           return { label: block.querySelector(".preview-label")?.textContent,
                    width: block.querySelector(".mermaid-diagram svg").getBoundingClientRect().width };`,
        ),
      { what: "the diagram", timeout: 30000 },
    );
    expect(preview.label).toBe("Preview");
    expect(preview.width).toBeGreaterThan(0);
    const toggle = () =>
      js(
        app,
        `const block = document.querySelector('[data-e2e="mermaid"]');
         const button = [...block.querySelectorAll("button")].find((b) => /^(Hide|Edit)$/.test(b.textContent.trim()));
         const label = button.textContent.trim();
         button.click();
         return label;`,
      );
    const code_hidden = () =>
      js(app, `return document.querySelector('[data-e2e="mermaid"] .codemirror-host').classList.contains("hidden")`);
    expect(await toggle()).toBe("Hide");
    await waitFor(code_hidden, { what: "the code hidden" });
    expect(await toggle()).toBe("Edit");
    await waitFor(async () => !(await code_hidden()), { what: "the code shown" });
    await painted(app);
    mkdirSync(REPORTS, { recursive: true });
    writeFileSync(join(REPORTS, "code-blocks.png"), Buffer.from(await app.session.screenshot(), "base64"));
    expect(await js(app, "return window.__violations")).toEqual([]);
  });

  it("keeps a block's height when its code editor replaces the placeholder", async () => {
    const app = await start({ env: LOCAL });
    const code = ["def f(x):", "    return x + 1  # " + "a long comment that wraps ".repeat(8), "", "print(f(2))"].join("\n");
    const blocks = Array.from({ length: 60 }, (_, i) => `Paragraph ${i}.\n\n\`\`\`python\n${code}\n\`\`\``);
    await openText(app, blocks.join("\n\n") + "\n");
    const heights = () =>
      js(
        app,
        `const blocks = [...document.querySelectorAll("#panes .pane.active .milkdown-code-block")];
         const last = blocks.at(-1);
         return { first: blocks[0].getBoundingClientRect().height, first_drawn: !!blocks[0].querySelector(".cm-content"),
                  last: last.getBoundingClientRect().height, last_drawn: !!last.querySelector(".cm-content") };`,
      );
    const before = await waitFor(async () => {
      const h = await heights();
      return h.first_drawn ? h : null;
    }, { what: "the first code editor" });
    expect(before.last_drawn).toBe(false);
    expect(before.last).toBe(before.first);
    await js(app, `[...document.querySelectorAll("#panes .pane.active .milkdown-code-block")].at(-1).scrollIntoView()`);
    const after = await waitFor(async () => {
      const h = await heights();
      return h.last_drawn ? h : null;
    }, { what: "the last code editor" });
    expect(after.last).toBe(before.last);
  });

  it("Ctrl+Alt+R in a code block runs its request, asking first about the new host", async () => {
    const { w, env } = setup("", [false]);
    const app = await start({ root: w, env });
    await openText(app, "```http\nGET https://example.test/\n```\n");
    await waitFor(() => js(app, `return !!document.querySelector(".milkdown-code-block .cm-content")`), {
      what: "the code editor",
    });
    await js(app, `document.querySelector(".milkdown-code-block .cm-content").focus()`);
    await press(app, "ctrl+alt+r");
    const log = join(w.root, "answers.log");
    const asked = () => (existsSync(log) ? readFileSync(log, "utf8").trim().split("\n").filter(Boolean).map((l) => JSON.parse(l)) : []);
    await waitFor(() => asked().length === 1, { what: "the host question" });
    expect(asked()[0].text).toBe("Host: example.test\n\nGET https://example.test/");
  });
});

describe("images", () => {
  it("a pasted screenshot lands in D/assets with its bytes and shows", async () => {
    const { w, folder, file, env } = setup("Pasted:\n");
    const app = await start({ root: w, args: [file], env });
    await waitFor(async () => (await app.session.title()) === "note.md | Velmo", { what: "the file" });
    const bytes = png(40, 30, [0, 128, 255]);
    // WebKitGTK hands the page no image data of the system clipboard in a
    // paste event (xclip's image/png shows as no types at all), so the paste
    // is the page's own event carrying the screenshot as a file.
    await focusEditor(app);
    await press(app, "ctrl+End");
    await js(
      app,
      `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
       const data = new DataTransfer();
       data.items.add(new File([bytes], "image.png", { type: "image/png" }));
       const target = document.querySelector("#panes .pane.active .pane-editor .ProseMirror");
       target.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));`,
      [bytes.toString("base64")],
    );
    const stored = await waitFor(
      () => {
        try {
          return readdirSync(join(folder, "assets")).find((n) => /^image-\d{14}\.png$/.test(n));
        } catch {
          return undefined;
        }
      },
      { what: "the stored image" },
    );
    expect(readFileSync(join(folder, "assets", stored)).equals(bytes)).toBe(true);
    const shown = await waitFor(async () => {
      const img = await first_image(app);
      return img && img.width > 0 ? img : null;
    }, { what: "the image shown" });
    expect(shown.src).toMatch(/^blob:/);
  });

  it("Insert ▸ Image... copies the chosen file into D/assets; Untitled is told to save first", async () => {
    const pics = mkdtempSync(join(tmpdir(), "velmo-pics-"));
    const chosen = join(pics, "Cat Photo.PNG");
    writeFileSync(chosen, png(8, 8, [200, 0, 0]));
    const { w, folder, file, env } = setup("Text\n", [chosen]);
    const app = await start({ root: w, args: [file], env });
    await waitFor(async () => (await app.session.title()) === "note.md | Velmo", { what: "the file" });
    await menu_action(app, "insert_image");
    await waitFor(() => {
      try {
        return readdirSync(join(folder, "assets")).includes("Cat-Photo.png");
      } catch {
        return false;
      }
    }, { what: "the copied image" });
    await waitFor(
      () => js(app, `const t = window.velmo_editor_for_testing; return t.editor_markdown(t.active_pane()).includes("assets/Cat-Photo.png")`),
      { what: "the image block" },
    );
    await openText(app, "");
    await menu_action(app, "insert_image");
    await waitFor(async () => (await toast(app)) === "Save the document before inserting images", {
      what: "the toast",
    });
  });

  describe("remote", () => {
    let peer;
    let tls_dir;
    beforeAll(async () => {
      tls_dir = mkdtempSync(join(tmpdir(), "velmo-peer-"));
      const red = png(120, 60, [255, 0, 0]).toString("base64");
      peer = await start_route_peer({ "/red.png": { headers: { "Content-Type": "image/png" }, body_base64: red } }, { tls_dir });
    });
    afterAll(() => peer?.close());

    it("shows the placeholder until remote images are on and the document reopened", async () => {
      const text = `![](${peer.url("/red.png")})\n`;
      const { w, file, env } = setup(text, [], { VELMO_TEST_CA_FILE: peer.ca });
      const app = await start({ root: w, args: [file], env });
      await waitFor(async () => (await first_image(app))?.src?.startsWith("data:image/svg+xml"), {
        what: "the placeholder",
      });
      await menu_action(app, "remote_images");
      expect(await toast(app)).toBe("Remote images on: reopen the document to apply");
      // Closed and opened again: the image is a new node, displayed anew.
      await jsAsync(
        app,
        `const [path, text, done] = arguments;
         const t = window.velmo_editor_for_testing;
         t.load_document(t.active_pane(), null, "")
           .then(() => t.load_document(t.active_pane(), path, text))
           .then(() => done(true), (e) => done(String(e)));`,
        [file, text],
      );
      const shown = await waitFor(async () => {
        const img = await first_image(app);
        return img?.src?.startsWith("blob:") && img.width === 120 ? img : null;
      }, { what: "the remote image", timeout: 20000 });
      expect(shown.width).toBe(120);
      const box = await js(
        app,
        `const r = document.querySelector("#panes .pane.active .pane-editor img:not(.ProseMirror-separator)").getBoundingClientRect();
         return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
      );
      expect(await pixel(app, box.x, box.y)).toBe("#ff0000");
    });
  });
});
