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

// Whether an inline decoration starts, ends or lies at `pos`: the view may
// draw a character typed there in another of the page's text nodes.
function inline_decoration_at(view, pos) {
  let found = false;
  view.someProp("decorations", (decorations) => {
    const set = decorations(view.state);
    if (!set) return false;
    if (typeof set.find !== "function") found = true;
    else found = set.find(pos, pos).some((decoration) => decoration.inline !== false && decoration.from !== decoration.to);
    return found;
  });
  return found;
}

// The page's text node that the view will show `text` typed at the cursor
// in, with the offset there; null when the view could put it elsewhere (a
// selection, other marks, an inline node or decoration at the cursor).
function text_node_at_cursor(view) {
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
  if (!neighbour?.isText || !Mark.sameSet(neighbour.marks, marks)) return null;
  if (inline_decoration_at(view, $from.pos)) return null;
  return { node: at.node, offset: at.offset };
}

// Types `text` into the page's text node ahead of the view, then the
// transaction; should the view show that node otherwise after all, the
// character typed ahead is taken out again.
function dispatch_typed_ahead(view, text, tr) {
  const target = text_node_at_cursor(view);
  if (!target) return view.dispatch(tr);
  const observer = view.domObserver;
  const quietly = (change) => (typeof observer?.stopped === "function" ? observer.stopped(change) : change());
  quietly(() => target.node.insertData(target.offset, text));
  view.dispatch(tr);
  if (!target.node.isConnected) return;
  let start;
  try {
    start = view.posAtDOM(target.node, 0);
  } catch {
    return;
  }
  const shown = target.node.data;
  if (view.state.doc.textBetween(start, Math.min(start + shown.length, view.state.doc.content.size)) === shown) return;
  if (shown.slice(target.offset, target.offset + text.length) === text) {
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
  if (view.someProp("handleTextInput", (handle) => handle(view, from, to, text, insert))) return true;
  // Only the plain insertion is typed ahead: an input rule may make anything of it.
  if (spelling_checked(view) && text.length > 0) dispatch_typed_ahead(view, text, insert());
  else view.dispatch(insert());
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
