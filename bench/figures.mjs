// What the page benchmarks share: medians and percentiles, lines that end with
// the load average (on a shared machine the timings follow it), and timing
// keys typed through the X server from their keydown to the end of the next
// frame.
import { loadavg } from "node:os";
import { js, jsAsync, xdotool } from "../tests/e2e/lib/page.js";

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
export const percentile = (xs, p) =>
  [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.ceil((p / 100) * xs.length) - 1)];

export const load = () => `load ${loadavg().map((x) => x.toFixed(1)).join(" ")}`;

// `report(ok, line)` prints a figure's line; `failed()` says whether any missed.
export function reporter() {
  let failed = false;
  return {
    report(ok, line) {
      console.log(`${ok ? "ok  " : "FAIL"} ${line} [${load()}]`);
      if (!ok) failed = true;
    },
    failed: () => failed,
  };
}

// Each keydown's time to the end of the frame after it: a message posted from
// the next animation frame runs once that frame has been rendered.
export const TIMING_SCRIPT = `
  const installed = window.keystroke_ms !== undefined;
  window.keystroke_ms = [];
  if (installed) return;
  const channel = new MessageChannel();
  let pending = [];
  channel.port1.onmessage = () => {
    const now = performance.now();
    for (const start of pending.splice(0)) window.keystroke_ms.push(now - start);
  };
  document.addEventListener("keydown", (event) => {
    pending.push(event.timeStamp);
    requestAnimationFrame(() => channel.port2.postMessage(0));
  }, true);`;

// The cursor at the end of the first paragraph past the document's middle.
export const CURSOR_SCRIPT = `
  const t = window.velmo_editor_for_testing;
  const view = t.editor_view(t.active_pane());
  const { doc } = view.state;
  let at = null;
  doc.forEach((node, pos, index) => {
    if (at === null && index >= doc.childCount / 2 && node.type.name === "paragraph") at = pos + node.nodeSize - 1;
  });
  view.dispatch(view.state.tr.setSelection(view.state.selection.constructor.near(doc.resolve(at))).scrollIntoView());`;

// The web view's floor, for `jsAsync(app, FLOOR_SCRIPT, [changes, editable])`:
// a static copy of the editor's elements (no script watching it) in place of
// the editor, one text node of its middle paragraph changed, to the end of
// the next frame; the editor is put back afterwards. Editable, the same copy is one editing host with the
// caret in that paragraph, moved behind each change as typing moves it: the
// web view's own upkeep of an editing host grows with the host's text.
export const FLOOR_SCRIPT = `
  const [changes, editable, done] = arguments;
  const editor = document.querySelector("#panes .pane.active .ProseMirror");
  const copy = editor.cloneNode(true);
  if (!editable) copy.removeAttribute("contenteditable");
  editor.style.display = "none";
  editor.after(copy);
  const paragraphs = copy.querySelectorAll(":scope > p");
  const paragraph = paragraphs[Math.floor(paragraphs.length / 2)];
  paragraph.scrollIntoView({ block: "center" });
  const text = paragraph.appendChild(document.createTextNode(""));
  const caret = () => { if (editable) document.getSelection().collapse(text, text.data.length); };
  if (editable) copy.focus();
  caret();
  const channel = new MessageChannel();
  const times = [];
  const next_frame = () => new Promise((resolve) => requestAnimationFrame(() => { channel.port1.onmessage = resolve; channel.port2.postMessage(0); }));
  (async () => {
    await next_frame();
    await next_frame();
    for (let i = 0; i < changes; i++) {
      const start = performance.now();
      text.data += "x";
      caret();
      await next_frame();
      times.push(performance.now() - start);
    }
    copy.remove();
    editor.style.display = "";
    await next_frame();
    done(times);
  })();`;

// A key the page has not drawn within ten seconds counts as missed.
export const waitKeys = (app, n) =>
  jsAsync(
    app,
    `const [n, done] = arguments;
     const until = performance.now() + 10000;
     const check = () => (window.keystroke_ms.length >= n || performance.now() > until ? done() : setTimeout(check, 1));
     check();`,
    [n],
  );

// Types `count` letters, one at a time (each once the previous one's frame is
// drawn), into wherever the focus is, TIMING_SCRIPT installed; gives their
// times, a missed key (or one past `deadline`, in Date.now() terms) as Infinity.
export async function typeTimed(app, count, deadline = Infinity) {
  const text = "thequickbrownfoxjumpsoverthelazydog".repeat(6).slice(0, count);
  for (let i = 0; i < count && Date.now() < deadline; i++) {
    await xdotool(app.display, "key", text[i]);
    await waitKeys(app, i + 1);
  }
  const times = await js(app, "return window.keystroke_ms");
  if (times.length < count) times.push(...Array(count - times.length).fill(Infinity));
  return times.slice(0, count);
}
