// The text block being typed into is laid out on its own.
//
// A change inside a top-level block makes the web view lay out the document
// element again, and that walks every top-level block: in a 1 MB document of
// ten thousand blocks most of a keystroke's layout, however small the change.
// A block of fixed height with layout and size containment is a layout root
// of its own: a change inside it lays out that block alone. So once the
// cursor's top-level paragraph or heading is typed into, it is held at the
// height it has (`contain: size layout` and that height), and let go when the
// cursor leaves it, the editor loses the focus or its size changes (zoom,
// window, theme); a held block that needs another height is measured again.
// Blocks whose inline content is more than text and line breaks (formulas,
// images: node views that change their size by themselves) are never held.
//
// The styles are written with the view's change observer paused: they are no
// content, and the block's own node is the same.
import { Plugin, PluginKey } from "@milkdown/kit/prose/state";
import { $prose } from "@milkdown/kit/utils";

export const held_block_key = new PluginKey("velmo-held-block");

export const HELD_CLASS = "held-block";

const holdable = (block) => {
  if (!block.isTextblock || block.type.spec.code) return false;
  let plain = true;
  block.forEach((child) => {
    if (!child.isText && child.type.name !== "hardbreak" && child.type.name !== "hard_break") plain = false;
  });
  return plain;
};

// The top-level block holding the cursor, when it may be held.
function cursor_block(state) {
  const { $from, $to } = state.selection;
  if ($from.depth < 1 || $to.depth < 1 || $from.before(1) !== $to.before(1)) return null;
  const block = $from.node(1);
  return holdable(block) ? { pos: $from.before(1), block } : null;
}

// The held block's text as it is drawn, from its first line's top to its
// last line's bottom.
function drawn_text_height(element) {
  const range = document.createRange();
  range.selectNodeContents(element);
  return range.getBoundingClientRect().height;
}

export function block_holder(view) {
  let held = null;
  const write = (change) => {
    const observer = view.domObserver;
    observer?.stop();
    try {
      change();
    } finally {
      observer?.start();
    }
  };
  const release = () => {
    if (held === null) return;
    const { element } = held;
    held = null;
    write(() => {
      element.classList.remove(HELD_CLASS);
      element.style.removeProperty("height");
      if (element.getAttribute("style") === "") element.removeAttribute("style");
    });
  };
  // The block at its own height first; what its text then measures is kept
  // beside it, so that a held block that would be lower is seen.
  // Its height unrounded: a block held a fraction lower than its text would
  // be measured again at every keystroke.
  const hold = (element, block) => {
    const height = element.getBoundingClientRect().height;
    const slack = height - drawn_text_height(element);
    write(() => {
      element.style.height = `${height}px`;
      element.classList.add(HELD_CLASS);
    });
    held = { element, block, height, slack };
  };
  const fits = () => {
    const { element, height, slack } = held;
    // Both are whole pixels, rounded each its own way.
    if (element.scrollHeight - element.clientHeight > 1) return false;
    return Math.abs(drawn_text_height(element) + slack - height) < 0.5;
  };
  const resized = typeof ResizeObserver === "function" ? new ResizeObserver(() => release()) : null;
  resized?.observe(view.dom);
  return {
    update(previous) {
      const found = view.hasFocus() ? cursor_block(view.state) : null;
      const element = found === null ? null : view.nodeDOM(found.pos);
      if (held !== null && (element !== held.element || !held.element.isConnected)) release();
      if (found === null || !(element instanceof HTMLElement)) return;
      if (held === null) {
        // Held from the first change typed into it: moving through blocks
        // costs nothing more.
        if (previous.doc !== view.state.doc) hold(element, found.block);
        return;
      }
      // Less content may need less height, and the measure of the drawn
      // text sees neither every inline box nor line heights of its own.
      if (found.block.content.size < held.block.content.size || !fits()) {
        release();
        hold(element, found.block);
        return;
      }
      held.block = found.block;
    },
    release,
    destroy() {
      resized?.disconnect();
      release();
    },
  };
}

const holders = new WeakMap();

export const held_block = $prose(
  () =>
    new Plugin({
      key: held_block_key,
      view: (view) => {
        const holder = block_holder(view);
        holders.set(view, holder);
        return { update: (_view, previous) => holder.update(previous), destroy: holder.destroy };
      },
      props: {
        handleDOMEvents: {
          blur: (view) => {
            holders.get(view)?.release();
            return false;
          },
        },
      },
    }),
);
