// Alert blockquotes: a blockquote whose first line is a marker such as
// "[!NOTE]" is a note, tip, important, warning or caution box.
//
// The kind is the blockquote's `alert` attribute (null for a plain quote), so
// it lives in the document and its undo history like any other attribute.
// Parsing cuts the marker off the first paragraph; writing puts it back, in
// upper case, as raw content ahead of the quote's blocks, so the Markdown
// writer neither escapes its bracket nor joins it with the text after it.
// A marker that names no kind of the table stays text of a plain quote.
import { blockquoteSchema } from "@milkdown/kit/preset/commonmark";
import { findWrapping } from "@milkdown/kit/prose/transform";

export const ALERT_KINDS = Object.freeze([
  { kind: "note", title: "Note", color: "#4493f8" },
  { kind: "tip", title: "Tip", color: "#3fb950" },
  { kind: "important", title: "Important", color: "#ab7df8" },
  { kind: "warning", title: "Warning", color: "#d29922" },
  { kind: "caution", title: "Caution", color: "#f85149" },
]);

const MARKER = /^\[!(NOTE|TIP|IMPORTANT|WARNING|CAUTION)\][ \t]*\r?\n?/i;

const info_of = (kind) => ALERT_KINDS.find((entry) => entry.kind === kind) ?? null;
export const alert_title = (kind) => info_of(kind)?.title ?? null;
const known_kind = (text) => (info_of(text) ? text : null);

// The alert kind of a parsed blockquote's children (mdast) and the children
// it keeps; the input is left as it was.
export function split_alert_marker(children) {
  const unchanged = { kind: null, children };
  const [first, ...rest] = children;
  if (first?.type !== "paragraph" || !first.children?.length) return unchanged;
  const [text, ...inline] = first.children;
  if (text.type !== "text" || !text.value) return unchanged;
  const match = MARKER.exec(text.value);
  if (!match) return unchanged;

  const left = text.value.slice(match[0].length);
  const kept = left ? [{ ...text, value: left }, ...inline] : inline;
  if (!left && kept[0]?.type === "break") kept.shift();
  const blocks = kept.length ? [{ ...first, children: kept }, ...rest] : rest;
  return {
    kind: match[1].toLowerCase(),
    children: blocks.length ? blocks : [{ type: "paragraph", children: [] }],
  };
}

const only_empty_textblock = (node) =>
  node.childCount === 1 && node.firstChild.isTextblock && node.firstChild.content.size === 0;

// The commonmark blockquote with the `alert` attribute; registered after the
// presets, it takes the place of theirs.
export const alert_blockquote = blockquoteSchema.extendSchema((previous) => (ctx) => {
  const base = previous(ctx);
  return {
    ...base,
    attrs: { ...base.attrs, alert: { default: null } },
    parseDOM: [
      {
        tag: "blockquote",
        getAttrs: (dom) => ({ alert: known_kind(dom.getAttribute("data-alert")) }),
      },
    ],
    toDOM: (node) => {
      const { alert } = node.attrs;
      const dom = base.toDOM(node);
      if (!alert) return dom;
      const [tag, attrs, ...content] = dom;
      return [tag, { ...attrs, "data-alert": alert, "data-alert-title": alert_title(alert) }, ...content];
    },
    parseMarkdown: {
      match: ({ type }) => type === "blockquote",
      runner: (state, node, type) => {
        const { kind, children } = split_alert_marker(node.children ?? []);
        state.openNode(type, { alert: kind }).next(children).closeNode();
      },
    },
    toMarkdown: {
      match: (node) => node.type.name === "blockquote",
      runner: (state, node) => {
        const { alert } = node.attrs;
        state.openNode("blockquote");
        if (alert) state.addNode("html", undefined, `[!${alert.toUpperCase()}]`);
        if (!alert || !only_empty_textblock(node)) state.next(node.content);
        state.closeNode();
      },
    },
  };
});

function innermost_blockquote(state) {
  const $from = state.selection.$from;
  const type = state.schema.nodes.blockquote;
  for (let depth = $from.depth; depth > 0; depth--) {
    if ($from.node(depth).type === type) return { node: $from.node(depth), pos: $from.before(depth) };
  }
  return null;
}

export function current_alert(state) {
  return innermost_blockquote(state)?.node.attrs.alert ?? null;
}

// Sets or removes the kind of the quote around the cursor; outside a quote a
// kind wraps the selected blocks in a new alert.
export function set_alert(view, kind) {
  const { state } = view;
  const quote = innermost_blockquote(state);
  if (quote) {
    view.dispatch(state.tr.setNodeMarkup(quote.pos, null, { ...quote.node.attrs, alert: kind }));
    view.focus();
    return true;
  }
  if (kind === null) return false;
  const { $from, $to } = state.selection;
  const range = $from.blockRange($to);
  const wrapping = range && findWrapping(range, state.schema.nodes.blockquote, { alert: kind });
  if (!wrapping) return false;
  view.dispatch(state.tr.wrap(range, wrapping).scrollIntoView());
  view.focus();
  return true;
}
