// Typed characters go into the document as transactions, not through the
// web view's own typing.
//
// ProseMirror lets the browser insert a character typed into a text block and
// reads the change back from the page. WebKit's typing command then lays the
// page out several times and looks at the selection around it, so one key
// costs about five layouts of the whole document: in a 1 MB document most of
// a keystroke. Inserted here, the view changes one text node and the page is
// laid out once, in the next frame. The text passes the input rules first,
// exactly as a character read back from the page does, and takes the marks
// ProseMirror gives text typed at the cursor. Compositions, line breaks and
// everything inside node views (code blocks, formula fields) stay with the
// browser.
//
// The web view underlines a misspelt word when its own typing command ends
// it, and drops the underlines of a text node whose whole text is set. So,
// while spelling is checked, a character that ends a word is left to the
// browser, and a character typed here goes into the page's text node where
// the view would put it before the view updates, which then finds the node
// as it should be and leaves it (and its underlines) alone.
import { Mark } from "@milkdown/kit/prose/model";
import { Plugin, PluginKey, TextSelection } from "@milkdown/kit/prose/state";
import { $prose } from "@milkdown/kit/utils";

export const typing_key = new PluginKey("velmo-typed-text");

const WORD_CHAR = /[\p{L}\p{M}\p{N}]/u;

// Whether the web view checks the spelling of the editor's text.
const spelling_checked = (view) => view.dom.spellcheck === true;

// The page's text node that the view will show `text` typed at the cursor
// in, with the offset there; null when the view could put it elsewhere (a
// selection, other marks, an inline node in the block).
function text_node_at_cursor(view, text) {
  const { $from, empty } = view.state.selection;
  if (!empty) return null;
  const parent = $from.parent;
  for (let i = 0; i < parent.childCount; i++) if (!parent.child(i).isText) return null;
  const marks = view.state.storedMarks ?? $from.marks();
  let at;
  try {
    at = view.domAtPos($from.pos);
  } catch {
    return null;
  }
  if (!(at.node instanceof Text)) return null;
  const neighbour = at.offset > 0 ? $from.nodeBefore : $from.nodeAfter;
  if (!neighbour?.isText || !Mark.sameSet(neighbour.marks, marks) || text.length === 0) return null;
  return { node: at.node, offset: at.offset };
}

// Types `text` into the page's text node ahead of the view; undone when the
// view's text block turns out otherwise (an input rule, a decoration's edge).
function insert_ahead(view, text, dispatch) {
  const target = text_node_at_cursor(view, text);
  if (!target) return dispatch();
  const observer = view.domObserver;
  const quietly = (change) => (typeof observer?.stopped === "function" ? observer.stopped(change) : change());
  quietly(() => target.node.insertData(target.offset, text));
  dispatch();
  const { $from } = view.state.selection;
  const block = view.nodeDOM($from.before());
  const shown = block instanceof Element ? block.textContent : null;
  if (shown === $from.parent.textContent || !target.node.isConnected) return;
  if (target.node.data.slice(target.offset, target.offset + text.length) === text) {
    quietly(() => target.node.deleteData(target.offset, text.length));
  }
}

export function insert_typed_text(view, text) {
  const { selection } = view.state;
  if (!(selection instanceof TextSelection) || !selection.$from.sameParent(selection.$to)) return false;
  const parent = selection.$from.parent;
  if (!parent.inlineContent || parent.type.spec.code || /[\r\n]/.test(text)) return false;
  const insert = () => view.state.tr.insertText(text).scrollIntoView();
  const { from, to } = selection;
  const dispatch = () => {
    if (!view.someProp("handleTextInput", (handle) => handle(view, from, to, text, insert))) view.dispatch(insert());
  };
  if (spelling_checked(view)) insert_ahead(view, text, dispatch);
  else dispatch();
  return true;
}

export const typed_text = $prose(
  () =>
    new Plugin({
      key: typing_key,
      props: {
        handleKeyPress: (view, event) => {
          if (view.composing || event.isComposing || !event.charCode) return false;
          const text = String.fromCodePoint(event.charCode);
          // The browser's own typing underlines the word this ends.
          if (spelling_checked(view) && !WORD_CHAR.test(text)) return false;
          return insert_typed_text(view, text);
        },
      },
    }),
);
