// Find and replace in the active pane, and scrolling a text area to a range.
// FIXME: not_available_yet: the find bar is not built yet; its controller
// does nothing and the editor plugin holds an empty search.
import { Plugin, PluginKey } from "@milkdown/kit/prose/state";
import { $prose } from "@milkdown/kit/utils";

export const search_key = new PluginKey("velmo-search");

const EMPTY_SEARCH = Object.freeze({ query: "", caseSensitive: false, matches: [], current: 0 });

export const search_plugin = $prose(
  () =>
    new Plugin({
      key: search_key,
      state: {
        init: () => EMPTY_SEARCH,
        apply: (_tr, search) => search,
      },
    }),
);

export function create_find_bar(_active_pane) {
  return {
    openWith(_query) {},
    onSourceInput() {},
    refresh() {},
    retarget(_previous_editor) {},
  };
}

// What a hidden copy of the text area needs to wrap its text the same way.
const MIRRORED = [
  "fontFamily",
  "fontSize",
  "fontWeight",
  "lineHeight",
  "letterSpacing",
  "tabSize",
  "paddingTop",
  "paddingRight",
  "paddingBottom",
  "paddingLeft",
  "borderLeftWidth",
  "borderRightWidth",
  "boxSizing",
];

// Selects from..to and scrolls so that the line of `from` sits in the middle.
// A text area cannot tell where a line of its own text lies, so a hidden
// mirror that wraps alike measures the height of the text before `from`.
export function scroll_textarea_to(textarea, from, to = from) {
  textarea.setSelectionRange(from, to);
  const style = getComputedStyle(textarea);
  const mirror = document.createElement("div");
  for (const property of MIRRORED) mirror.style[property] = style[property];
  const borders = (Number.parseFloat(style.borderLeftWidth) || 0) + (Number.parseFloat(style.borderRightWidth) || 0);
  const paddings = (Number.parseFloat(style.paddingLeft) || 0) + (Number.parseFloat(style.paddingRight) || 0);
  const width = style.boxSizing === "border-box" ? textarea.clientWidth + borders : textarea.clientWidth - paddings;
  Object.assign(mirror.style, {
    position: "absolute",
    visibility: "hidden",
    top: "0",
    left: "-99999px",
    whiteSpace: "pre-wrap",
    overflowWrap: "break-word",
    wordBreak: "break-word",
    width: `${Math.max(0, width)}px`,
  });
  mirror.textContent = textarea.value.slice(0, from);
  const mark = document.createElement("span");
  mark.textContent = "\u200b";
  mirror.append(mark);
  document.body.append(mirror);
  const top = mark.offsetTop;
  mirror.remove();
  textarea.scrollTop = Math.max(0, top - textarea.clientHeight / 2);
}
