// The page's own right-click menu, shared by the editor, the folder tree and
// the terminals; and the editor's menu with spelling suggestions.
//
// Items are plain objects:
//   {separator: true}                       a rule
//   {title}                                 a small heading
//   {row: [button, ...]}                    buttons side by side
//   {label, items}                          a submenu
//   {label, hint, alert, run}               a button; `run` may be async
//
// There is one menu element for the page; every menu replaces the content of
// the one before, and closing empties it.
import { editorViewCtx } from "@milkdown/kit/core";
import {
  createCodeBlockCommand,
  toggleEmphasisCommand,
  toggleInlineCodeCommand,
  toggleStrongCommand,
  turnIntoTextCommand,
  wrapInBlockquoteCommand,
  wrapInBulletListCommand,
  wrapInHeadingCommand,
  wrapInOrderedListCommand,
} from "@milkdown/kit/preset/commonmark";
import {
  addColAfterCommand,
  addColBeforeCommand,
  addRowAfterCommand,
  addRowBeforeCommand,
  setAlignCommand,
  toggleStrikethroughCommand,
} from "@milkdown/kit/preset/gfm";
import { deleteColumn, deleteRow, deleteTable } from "@milkdown/kit/prose/tables";
import { callCommand } from "@milkdown/kit/utils";
import { in_http_block, run_http_send } from "../tools/http.js";
import { invoke, show_error, show_toast } from "../shell/services.js";
import { ALERT_KINDS, current_alert, set_alert } from "./alerts.js";
import { insert_pasted_text } from "./experience.js";
import { text_selection_near } from "./math.js";
import { spelling_suggestions_at } from "./spell.js";

// Distance kept from the window's edges, and the overlap of a submenu with
// its entry so that the pointer crosses no gap on its way in.
const EDGE = 4;
const OVERLAP = 2;

const menu_element = () => document.getElementById("context-menu");

// Input fields and text areas keep the web view's own menu (spelling,
// paste); everywhere else the page draws its own or none. Once, at start.
export function install_page_context_menu() {
  document.addEventListener("contextmenu", (event) => {
    const target = event.target;
    if (target instanceof Element && target.closest("input, textarea")) return;
    event.preventDefault();
  });
}

let closing_installed = false;

function install_closing(menu) {
  if (closing_installed) return;
  closing_installed = true;
  // The editor keeps its focus and selection while a menu button is pressed.
  menu.addEventListener("mousedown", (event) => event.preventDefault());
  document.addEventListener(
    "pointerdown",
    (event) => {
      if (!menu.hidden && !menu.contains(event.target)) hide_context_menu();
    },
    true,
  );
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && !menu.hidden) hide_context_menu();
  });
  window.addEventListener("blur", hide_context_menu);
  window.addEventListener("resize", hide_context_menu);
}

function render_button(item) {
  const button = document.createElement("button");
  button.type = "button";
  button.setAttribute("role", "menuitem");
  const label = document.createElement("span");
  label.textContent = item.label;
  button.append(label);
  if (item.hint) {
    const hint = document.createElement("kbd");
    hint.textContent = item.hint;
    button.append(hint);
  }
  if (item.alert) button.dataset.alert = item.alert;
  button.addEventListener("click", async () => {
    hide_context_menu();
    try {
      await item.run?.();
    } catch (error) {
      show_error(error);
    }
  });
  return button;
}

function place_submenu(entry, sub) {
  sub.hidden = false;
  const box = entry.getBoundingClientRect();
  const { width, height } = sub.getBoundingClientRect();
  let left = box.right - OVERLAP;
  if (left + width + EDGE > window.innerWidth) left = box.left - OVERLAP - width;
  left = Math.max(EDGE, left);
  const top = Math.max(EDGE, Math.min(box.top - EDGE, window.innerHeight - height - EDGE));
  sub.style.left = `${left}px`;
  sub.style.top = `${top}px`;
}

function render_submenu(item) {
  const holder = document.createElement("div");
  holder.className = "sub";
  const entry = document.createElement("button");
  entry.type = "button";
  entry.setAttribute("role", "menuitem");
  entry.setAttribute("aria-haspopup", "menu");
  const label = document.createElement("span");
  label.textContent = item.label;
  const hint = document.createElement("kbd");
  hint.textContent = ">";
  entry.append(label, hint);
  const sub = document.createElement("div");
  sub.className = "sub-menu";
  sub.setAttribute("role", "menu");
  sub.hidden = true;
  sub.append(...item.items.map(render_item));
  const open = () => place_submenu(entry, sub);
  holder.addEventListener("mouseenter", open);
  entry.addEventListener("focus", open);
  entry.addEventListener("click", open);
  holder.addEventListener("mouseleave", () => {
    sub.hidden = true;
  });
  holder.append(entry, sub);
  return holder;
}

function render_item(item) {
  if (item.separator) return document.createElement("hr");
  if (item.title !== undefined) {
    const title = document.createElement("div");
    title.className = "title";
    title.textContent = item.title;
    return title;
  }
  if (item.row) {
    const row = document.createElement("div");
    row.className = "row";
    row.append(...item.row.map(render_button));
    return row;
  }
  if (item.items) return render_submenu(item);
  return render_button(item);
}

// (x, y) in viewport pixels, as a pointer event gives them.
export function show_context_menu(items, x, y) {
  const menu = menu_element();
  if (!menu) return;
  install_closing(menu);
  menu.replaceChildren(...items.map(render_item));
  menu.hidden = false;
  const { width, height } = menu.getBoundingClientRect();
  const left = Math.max(EDGE, Math.min(x, window.innerWidth - width - EDGE));
  const top = Math.max(EDGE, Math.min(y, window.innerHeight - height - EDGE));
  menu.style.left = `${left}px`;
  menu.style.top = `${top}px`;
}

export function hide_context_menu() {
  const menu = menu_element();
  if (!menu || menu.hidden) return;
  menu.hidden = true;
  menu.replaceChildren();
}

const in_code_editor = (target) => target instanceof Element && target.closest(".cm-editor") !== null;

// A right-click in the editor: the word's suggestions (never inside a code
// block, whose own editor owns its text and cursor), the cursor under the
// pointer unless something is selected, then the menu at the pointer.
export function attach_editor_context_menu(editor, element, dictionaries) {
  element.addEventListener("contextmenu", async (event) => {
    event.preventDefault();
    const in_code = in_code_editor(event.target);
    const view = editor.ctx.get(editorViewCtx);
    let suggestions = null;
    if (!in_code) {
      const asked = spelling_suggestions_at(editor, event, dictionaries).catch(() => null);
      if (view.state.selection.empty) {
        const at = view.posAtCoords({ left: event.clientX, top: event.clientY });
        if (at) view.dispatch(view.state.tr.setSelection(text_selection_near(view.state.doc, at.pos)));
      }
      suggestions = await asked;
    }
    try {
      show_context_menu(editor_menu_items(editor, suggestions), event.clientX, event.clientY);
    } catch (error) {
      show_error(error);
    }
  });
}

function in_table_row(state) {
  const { $head } = state.selection;
  for (let depth = $head.depth; depth > 0; depth--) {
    if ($head.node(depth).type.spec.tableRole === "row") return true;
  }
  return false;
}

export function editor_menu_items(editor, suggestions) {
  const view = editor.ctx.get(editorViewCtx);
  const run = (command, payload) => () => {
    editor.action(callCommand(command.key, payload));
    view.focus();
  };
  const prose = (command) => () => {
    command(view.state, view.dispatch);
    view.focus();
  };
  const items = [];
  if (suggestions) {
    items.push({ title: "Suggestions" });
    for (const suggestion of suggestions.suggestions) {
      items.push({
        label: suggestion,
        run: () => {
          view.dispatch(view.state.tr.insertText(suggestion, suggestions.from, suggestions.to));
          view.focus();
        },
      });
    }
    items.push({ separator: true });
  }
  items.push({
    row: [
      { label: "Cut", hint: "Ctrl+X", run: () => document.execCommand("cut") },
      { label: "Copy", hint: "Ctrl+C", run: () => document.execCommand("copy") },
      { label: "Paste", hint: "Ctrl+V", run: () => paste_from_clipboard(editor) },
    ],
  });
  if (in_http_block(view.state)) {
    items.push({ separator: true }, { label: "Send request", hint: "Ctrl+Alt+R", run: () => run_http_send(view) });
  }
  items.push(
    { separator: true },
    { label: "Bold", hint: "Ctrl+B", run: run(toggleStrongCommand) },
    { label: "Italic", hint: "Ctrl+I", run: run(toggleEmphasisCommand) },
    { label: "Strikethrough", run: run(toggleStrikethroughCommand) },
    { label: "Inline code", run: run(toggleInlineCodeCommand) },
    { title: "Block" },
    { label: "Paragraph", run: run(turnIntoTextCommand) },
    { row: [1, 2, 3, 4, 5, 6].map((level) => ({ label: `H${level}`, run: run(wrapInHeadingCommand, level) })) },
    { label: "Bulleted list", run: run(wrapInBulletListCommand) },
    { label: "Numbered list", run: run(wrapInOrderedListCommand) },
    { label: "Quote", run: run(wrapInBlockquoteCommand) },
    { label: "Code block", run: run(createCodeBlockCommand) },
    { title: "Insert" },
    {
      label: "Alert",
      items: ALERT_KINDS.map(({ kind, title }) => ({ label: title, alert: kind, run: () => set_alert(view, kind) })),
    },
  );
  if (current_alert(view.state)) {
    items.push({ separator: true }, { label: "Remove alert", run: () => set_alert(view, null) });
  }
  if (in_table_row(view.state)) {
    items.push({
      label: "Table",
      items: [
        {
          row: [
            { label: "Row above", run: run(addRowBeforeCommand) },
            { label: "Row below", run: run(addRowAfterCommand) },
          ],
        },
        {
          row: [
            { label: "Column left", run: run(addColBeforeCommand) },
            { label: "Column right", run: run(addColAfterCommand) },
          ],
        },
        {
          row: ["left", "center", "right"].map((align) => ({
            label: `Align ${align}`,
            run: run(setAlignCommand, align),
          })),
        },
        {
          row: [
            { label: "Delete row", run: prose(deleteRow) },
            { label: "Delete column", run: prose(deleteColumn) },
            { label: "Delete table", run: prose(deleteTable) },
          ],
        },
      ],
    });
  }
  return items;
}

async function read_text(read) {
  try {
    const text = await read();
    return typeof text === "string" ? text : "";
  } catch {
    return "";
  }
}

// The native clipboard first; the web view's own when that has nothing.
export async function paste_from_clipboard(editor) {
  let text = await read_text(() => invoke("clipboard_get"));
  if (text === "") text = await read_text(() => navigator.clipboard.readText());
  if (text === "") {
    show_toast("Clipboard empty or unreadable", "error");
    return;
  }
  const view = editor.ctx.get(editorViewCtx);
  insert_pasted_text(editor, view, text);
  view.focus();
}
