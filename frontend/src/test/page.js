// The page in jsdom: the body of index.html, a fresh local storage and no
// listeners left on the document or window by an earlier test's page.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const html = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "../../index.html"), "utf8");
const body = /<body>([\s\S]*)<\/body>/.exec(html)[1];

const added = [];
for (const target of [document, window]) {
  const add = target.addEventListener.bind(target);
  target.addEventListener = (type, listener, options) => {
    added.push([target, type, listener, options]);
    add(type, listener, options);
  };
}

export function load_page() {
  for (const [target, type, listener, options] of added.splice(0)) target.removeEventListener(type, listener, options);
  document.body.innerHTML = body;
  document.documentElement.removeAttribute("data-theme");
  document.documentElement.removeAttribute("style");
  document.title = "Velmo";
  localStorage.clear();
}

export function key(target, key, modifiers = {}) {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...modifiers });
  target.dispatchEvent(event);
  return event;
}

// Lets pending promise callbacks run.
export const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
