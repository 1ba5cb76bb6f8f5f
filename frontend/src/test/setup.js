import { register } from "node:module";
import { afterAll } from "vitest";

// The tokenizer's edit map is ours, in the tests as in the build (build.mjs).
const HOOKED = Symbol.for("velmo.edit_map_hook");
if (!globalThis[HOOKED]) {
  register("./edit_map_hook.js", import.meta.url);
  globalThis[HOOKED] = true;
}

// What jsdom lacks and the page relies on: modal dialogs. Just enough of
// their behaviour for the tests: `open`, `showModal`, `close`, and Escape
// closing the topmost open dialog.
if (typeof HTMLDialogElement !== "undefined" && !HTMLDialogElement.prototype.showModal) {
  const stack = [];
  Object.defineProperty(HTMLDialogElement.prototype, "open", {
    get() {
      return this.hasAttribute("open");
    },
    set(value) {
      this.toggleAttribute("open", Boolean(value));
    },
  });
  HTMLDialogElement.prototype.show = function show() {
    this.setAttribute("open", "");
  };
  HTMLDialogElement.prototype.showModal = function showModal() {
    if (this.open) throw new DOMException("already open", "InvalidStateError");
    this.setAttribute("open", "");
    stack.push(this);
  };
  HTMLDialogElement.prototype.close = function close() {
    if (!this.open) return;
    this.removeAttribute("open");
    const at = stack.indexOf(this);
    if (at >= 0) stack.splice(at, 1);
    this.dispatchEvent(new Event("close"));
  };
  document.addEventListener("keydown", (event) => {
    if (event.key !== "Escape" || stack.length === 0) return;
    const top = stack[stack.length - 1];
    const cancel = new Event("cancel", { cancelable: true });
    top.dispatchEvent(cancel);
    if (!cancel.defaultPrevented) top.close();
  });
}

// jsdom does no scrolling, and has no scrollIntoView either: the find bar
// scrolls its current match into view a frame after it moves.
if (typeof Element !== "undefined" && !Element.prototype.scrollIntoView) {
  Element.prototype.scrollIntoView = function scrollIntoView() {};
}

// Layout jsdom does not do: ranges have no boxes. The editor measures the
// cursor when it scrolls a selection into view; an empty box is enough.
if (typeof Range !== "undefined" && !Range.prototype.getClientRects) {
  Range.prototype.getClientRects = () => [];
  Range.prototype.getBoundingClientRect = () => ({ top: 0, left: 0, right: 0, bottom: 0, width: 0, height: 0, x: 0, y: 0 });
}
if (typeof Document !== "undefined" && !Document.prototype.elementFromPoint) {
  Document.prototype.elementFromPoint = () => null;
}

// Clipboard events as the page receives them, carrying a data object.
if (typeof window !== "undefined" && typeof window.ClipboardEvent === "undefined") {
  window.ClipboardEvent = class ClipboardEvent extends Event {
    constructor(type, init = {}) {
      super(type, init);
      this.clipboardData = init.clipboardData ?? null;
    }
  };
}

// The code-block editors watch their visibility and size; nothing changes here.
for (const name of ["IntersectionObserver", "ResizeObserver"]) {
  if (typeof window !== "undefined" && typeof window[name] === "undefined") {
    window[name] = class {
      observe() {}
      unobserve() {}
      disconnect() {}
      takeRecords() {
        return [];
      }
    };
  }
}

// The page's own short timers (the status bar's 200 ms, the editor's 200 ms
// change report) may still be pending when a file's last test ends; let them
// run while the document still exists.
afterAll(() => new Promise((resolve) => setTimeout(resolve, 500)));
