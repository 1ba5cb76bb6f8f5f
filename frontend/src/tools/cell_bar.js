// The buttons of the terminal panel's cell bars (the shells' and the browser's).

export function bar_button(class_name, text, label) {
  const el = document.createElement("button");
  el.type = "button";
  el.className = class_name;
  el.textContent = text;
  el.title = label;
  el.setAttribute("aria-label", label);
  return el;
}
