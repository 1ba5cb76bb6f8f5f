// The started workbench and what the editor's tests and benchmarks do with
// it: scripts in the page, native keys and pointer through the X server,
// screenshots, and the editor's own testing handle.
import { PNG } from "pngjs";
import { geometry, pressKeys, startApp, waitFor, windowOf, xdotool } from "./app.js";

// The update check at start must not leave the machine.
const OFFLINE = { https_proxy: "http://127.0.0.1:9", HTTPS_PROXY: "http://127.0.0.1:9", no_proxy: "", NO_PROXY: "" };

export async function startWorkbench(display, options = {}) {
  const app = await startApp(display, { ...options, env: { ...OFFLINE, ...options.env } });
  await waitFor(() => app.session.execute("return document.documentElement.dataset.workbench === 'started'"), {
    what: "the workbench's start-up",
  });
  return app;
}

export const js = (app, script, args) => app.session.execute(script, args);

// Collects the page's content-security violations into `window.__violations`
// from now on, the diagram frame's too (mermaid draws in a frame of its own,
// made on the first diagram), whether that frame is there already or comes later.
export const watchViolations = (app) =>
  js(
    app,
    `window.__violations = [];
     const watch = (doc, where) =>
       doc.addEventListener("securitypolicyviolation", (e) => window.__violations.push(where + e.violatedDirective));
     const watch_frame = (frame) => frame.contentDocument && watch(frame.contentDocument, "diagram frame: ");
     watch(document, "");
     document.querySelectorAll("iframe.diagram-frame").forEach(watch_frame);
     new MutationObserver((changes) => {
       for (const change of changes)
         for (const node of change.addedNodes) if (node.matches?.("iframe.diagram-frame")) watch_frame(node);
     }).observe(document.body, { childList: true });`,
  );
export const jsAsync = (app, script, args) => app.session.executeAsync(script, args);
export { xdotool };
export const windowOfApp = (app) => waitFor(() => windowOf(app.pid(), app.display), { what: "the window" });
export const press = async (app, ...keys) => pressKeys(await windowOfApp(app), app.display, ...keys);

export async function typeText(app, text) {
  await xdotool(app.display, "windowfocus", "--sync", await windowOfApp(app));
  await xdotool(app.display, "type", "--delay", "30", text);
}

// Two frames later the view shows what the page last changed.
export const painted = (app) =>
  jsAsync(app, "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");

// Opens a text in the active pane as a file would be opened.
// Resolves once the whole text is in the editor (a long one opens in steps).
export const openText = (app, text) =>
  jsAsync(
    app,
    `const [text, done] = arguments;
     const t = window.velmo_editor_for_testing;
     const loaded = () => (t.pane_loaded(t.active_pane()) ? done(true) : setTimeout(loaded, 10));
     t.load_document(t.active_pane(), null, text).then(loaded, (e) => done(String(e)));`,
    [text],
  );

export const focusEditor = (app) => js(app, "document.querySelector('#panes .pane.active .pane-editor .ProseMirror').focus()");

// The colour of one page pixel (CSS pixels) in a screenshot.
export async function pixel(app, x, y) {
  await painted(app);
  const ratio = await js(app, "return devicePixelRatio");
  const shot = PNG.sync.read(await app.session.screenshot());
  const at = (shot.width * Math.round(y * ratio) + Math.round(x * ratio)) * 4;
  return "#" + [0, 1, 2].map((i) => shot.data[at + i].toString(16).padStart(2, "0")).join("");
}

// Moves the pointer to a page point; the view fills the window below its menu bar.
export async function pointerTo(app, x, y) {
  const window = await windowOfApp(app);
  const { height } = await geometry(window, app.display);
  const inner = await js(app, "return innerHeight");
  await xdotool(app.display, "windowfocus", "--sync", window);
  await xdotool(app.display, "mousemove", "--window", window, String(Math.round(x)), String(Math.round(y + height - inner)));
}
