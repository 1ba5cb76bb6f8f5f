// Keeping what a document's Markdown means through the editor and back.
//
// The framework's document model and writer lose a few things that Markdown
// can say; each mend below sits beside the plugin it amends:
//
// - Emphasis, strong emphasis or strikethrough nested in itself: the editor's
//   marks are sets, and the parser, closing the inner one, used to drop the
//   outer one for the rest of its text. The inner one is unwrapped before the
//   tree reaches the parser, which shows the same.
// - Line breaks inside a text (character references): each became a soft
//   break, and two of them in a row were written as a blank line, ending the
//   paragraph. A run of soft breaks is one soft break, which reads the same.
// - A list is loose when one of its items is; when what made an item loose
//   was a link definition (which the editor turns into inline links), the
//   list was written tight. The list itself is marked loose.
// - A link without text: no text can carry its mark, so it vanished. It is
//   kept as raw inline content, written back as it stood.
// - A list item whose first block is not a paragraph: the schema puts an
//   empty paragraph first, which the writer wrote as a blank line, ending the
//   item there. That placeholder is not written.
// - The image block component keeps its size in the image's alt text; an
//   alt text of the document's own is kept instead (the size then stays 1).
// - A text that ends in white space, as one does before strong text, a link
//   or inline code, was written as it stood, unescaped: "a \<T> **b**" came
//   back as raw HTML, "\- **b**" as a list. The white space at its end is
//   still written as it stands (the writer would encode a blank before a line
//   break), the rest is escaped as any other text, with that white space and
//   what follows it as the text's context.
import { imageBlockSchema } from "@milkdown/kit/component/image-block";
import { remarkStringifyOptionsCtx } from "@milkdown/kit/core";
import { extendListItemSchemaForTask } from "@milkdown/kit/preset/gfm";
import { $remark } from "@milkdown/kit/utils";

const SELF_NESTING = new Set(["emphasis", "strong", "delete"]);

function unwrap_self_nesting(node, open) {
  if (!node.children) return;
  const children = [];
  for (const child of node.children) {
    if (SELF_NESTING.has(child.type) && open.has(child.type)) {
      unwrap_self_nesting(child, open);
      children.push(...child.children);
      continue;
    }
    if (SELF_NESTING.has(child.type)) {
      open.add(child.type);
      unwrap_self_nesting(child, open);
      open.delete(child.type);
    } else {
      unwrap_self_nesting(child, open);
    }
    children.push(child);
  }
  node.children = children;
}

function keep_empty_links(node, source) {
  if (!node.children) return;
  node.children = node.children.map((child) => {
    const start = child.position?.start?.offset;
    const end = child.position?.end?.offset;
    if (child.type === "link" && child.children.length === 0 && start !== undefined && end !== undefined) {
      return { type: "html", value: source.slice(start, end), position: child.position };
    }
    keep_empty_links(child, source);
    return child;
  });
}

const soft_break = (node) => node?.type === "break" && node.data?.isInline === true;

function one_soft_break_in_a_row(node) {
  if (!node.children) return;
  node.children = node.children.filter((child, i) => !(soft_break(child) && soft_break(node.children[i - 1])));
  for (const child of node.children) one_soft_break_in_a_row(child);
}

function loose_lists(node) {
  if (!node.children) return;
  if (node.type === "list" && node.children.some((item) => item.spread === true)) node.spread = true;
  for (const child of node.children) loose_lists(child);
}

export const remark_keep_meaning = $remark("remark-keep-meaning", () => () => (tree, file) => {
  unwrap_self_nesting(tree, new Set());
  loose_lists(tree);
  one_soft_break_in_a_row(tree);
  keep_empty_links(tree, String(file.value ?? ""));
});

export const list_item_without_placeholder = extendListItemSchemaForTask.extendSchema((previous) => (ctx) => {
  const base = previous(ctx);
  return {
    ...base,
    toMarkdown: {
      ...base.toMarkdown,
      runner: (state, node) => {
        const first = node.firstChild;
        const placeholder = node.childCount > 1 && first.type.name === "paragraph" && first.content.size === 0;
        base.toMarkdown.runner(state, placeholder ? node.copy(node.content.cut(first.nodeSize)) : node);
      },
    },
  };
});

// The form in which the component writes a size.
const SIZE_TEXT = /^\d+\.\d\d$/;

export const image_block_keeping_alt = imageBlockSchema.extendSchema((previous) => (ctx) => {
  const base = previous(ctx);
  return {
    ...base,
    attrs: { ...base.attrs, alt: { default: "", validate: "string" } },
    parseMarkdown: {
      ...base.parseMarkdown,
      runner: (state, node, type) => {
        const alt = node.alt ?? "";
        const size = SIZE_TEXT.test(alt) ? Number(alt) : 1;
        state.addNode(type, { src: node.url, caption: node.title ?? "", ratio: size > 0 ? size : 1, alt });
      },
    },
    toMarkdown: {
      ...base.toMarkdown,
      runner: (state, node) => {
        const { alt, ratio, caption, src } = node.attrs;
        const size = Number.parseFloat(ratio);
        const own_text = alt !== "" && !SIZE_TEXT.test(alt);
        const written = own_text || (alt === "" && size === 1) ? alt : size.toFixed(2);
        state.openNode("paragraph");
        state.addNode("image", undefined, undefined, { title: caption, url: src, alt: written });
        state.closeNode();
      },
    },
  };
});

// Set while the editor is configured, before the writer is built.
export function escape_text_before_space(ctx) {
  ctx.update(remarkStringifyOptionsCtx, (options) => {
    const text = options.handlers.text;
    const escaped_text = (node, parent, state, info) => {
      const [, body, space] = /^([\s\S]*?)(\s+)$/.exec(node.value) ?? [];
      if (!body || /[*_\\]/.test(node.value)) return text(node, parent, state, info);
      return state.safe(body, { ...info, after: space + (info.after ?? ""), encode: [] }) + space;
    };
    return { ...options, handlers: { ...options.handlers, text: escaped_text } };
  });
}
