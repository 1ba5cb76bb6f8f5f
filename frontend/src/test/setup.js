import { afterAll } from "vitest";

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

// The page's own short timers (the status bar's 200 ms, the editor's 200 ms
// change report) may still be pending when a file's last test ends; let them
// run while the document still exists.
afterAll(() => new Promise((resolve) => setTimeout(resolve, 500)));
