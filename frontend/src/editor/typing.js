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
import { Plugin, PluginKey, TextSelection } from "@milkdown/kit/prose/state";
import { $prose } from "@milkdown/kit/utils";

export const typing_key = new PluginKey("velmo-typed-text");

export function insert_typed_text(view, text) {
  const { selection } = view.state;
  if (!(selection instanceof TextSelection) || !selection.$from.sameParent(selection.$to)) return false;
  const parent = selection.$from.parent;
  if (!parent.inlineContent || parent.type.spec.code || /[\r\n]/.test(text)) return false;
  const insert = () => view.state.tr.insertText(text).scrollIntoView();
  const { from, to } = selection;
  if (!view.someProp("handleTextInput", (handle) => handle(view, from, to, text, insert))) view.dispatch(insert());
  return true;
}

export const typed_text = $prose(
  () =>
    new Plugin({
      key: typing_key,
      props: {
        handleKeyPress: (view, event) => {
          if (view.composing || event.isComposing || !event.charCode) return false;
          return insert_typed_text(view, String.fromCodePoint(event.charCode));
        },
      },
    }),
);
