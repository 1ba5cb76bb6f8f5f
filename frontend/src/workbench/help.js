// The help dialog: the table of shortcuts and tips, built on first opening.
import { any_dialog_open } from "../shell/services.js";

export const HELP_SECTIONS = Object.freeze([
  {
    title: "Document",
    items: [
      ["Ctrl+N", "New document"],
      ["Ctrl+O", "Open file"],
      ["Ctrl+Shift+O", "Open folder"],
      ["Ctrl+S", "Save"],
      ["Ctrl+Shift+S", "Save as"],
      ["Ctrl+W", "Close the active pane"],
      ["Ctrl+/", "Source mode"],
      ["Ctrl+Shift+Y", "Add or edit the YAML front matter"],
      ["Ctrl+Shift+I", "Insert image"],
      ["Ctrl+P", "Print"],
      ["Ctrl+Shift+E", "Export as PDF"],
    ],
  },
  {
    title: "Search",
    items: [
      ["Ctrl+F", "Find"],
      ["F3 / Shift+F3", "Next / previous match"],
      ["Ctrl+H", "Find and replace (Enter: one, Ctrl+Enter: all)"],
      ["Ctrl+Shift+H", "Search in the open folder"],
      ["Ctrl+Shift+P", "Command palette: every menu action by name"],
    ],
  },
  {
    title: "Panes and sidebar",
    items: [
      ["Ctrl+\\", "Split view on or off"],
      ["Ctrl+Shift+\\", "Swap left and right panes"],
      ["F6", "Switch pane"],
      ["Ctrl+Shift+L", "Show or hide the sidebar"],
      ["Alt+click on a file", "Open it in the other pane"],
      ["Ctrl/Shift+click on files", "Select several files (right-click > Delete to trash them all)"],
    ],
  },
  {
    title: "Code blocks",
    items: [
      ["Ctrl+Shift+C", "Toggle comment"],
      ["Ctrl+Alt+F", "Re-indent the block"],
      ["Ctrl+Shift+Up/Down", "Duplicate line"],
      ["Alt+Shift+Up/Down", "Move line"],
      ["Ctrl+X", "Without selection: cut the line"],
    ],
  },
  {
    title: "HTTP requests (```http blocks)",
    items: [
      ["Ctrl+Alt+R", "Send the request at the cursor (also in the right-click menu)"],
      ["Send request button", "Under each ### (top of the request section)"],
      ["Response panel", "Status, body, headers, Copy, last 10 responses, environment picker"],
      ["Confirmation", "Asked once per host and port; secrets (.env, environment, earlier responses) need a separate approval"],
      ["###", "Separates requests in one block"],
      ["@name = value", "File variable, used as {{name}}"],
      ["# @name login", "Names a request: {{login.response.body.$.token}}"],
      ["{{$guid}} {{$timestamp}}", "Also $randomInt, $datetime, $dotenv VELMO_NAME (.env next to the file), $processEnv VELMO_*"],
      ["http-env.json", "Environments in the config folder, picked in the response panel"],
    ],
  },
  {
    title: "Terminal",
    items: [
      ["Ctrl+Shift+T", "Show or hide the terminal; with the terminal focused, open another one (up to 3)"],
      ["Selection", "Copied to PRIMARY; middle button pastes"],
      ["Drop files", "Pastes their paths"],
    ],
  },
  {
    title: "Zoom",
    items: [
      ["Ctrl+wheel", "Zoom the area under the pointer: text, sidebar or terminal"],
      ["Ctrl+/-, Ctrl+0", "Zoom or reset the text (the terminal when it has focus)"],
    ],
  },
  {
    title: "Tips",
    items: [
      ["Right-click", "Menu with styles, headings, lists, tables and alerts"],
      ["Ctrl+click on a link", "Open it (Ctrl+Shift+click: beside); http(s) links open in the integrated browser"],
      ["Right-click in the tree", "Terminal here, file manager, editor, copy path"],
      ["Paste or drop an image", "Saved in assets/ next to the document"],
      ["```mermaid", "Code block with a diagram preview"],
      ["$x^2$ and $$", "Inline and block formulas"],
    ],
  },
]);

export const HELP_FOOTNOTE = "On macOS use Cmd instead of Ctrl (except for the zoom shortcuts, which use Ctrl).";

export function build_help_body(body) {
  const nodes = [];
  for (const { title, items } of HELP_SECTIONS) {
    const heading = document.createElement("h3");
    heading.textContent = title;
    const list = document.createElement("dl");
    list.className = "help-list";
    for (const [keys, description] of items) {
      const term = document.createElement("dt");
      const kbd = document.createElement("kbd");
      kbd.textContent = keys;
      term.append(kbd);
      const definition = document.createElement("dd");
      definition.textContent = description;
      list.append(term, definition);
    }
    nodes.push(heading, list);
  }
  const note = document.createElement("p");
  note.className = "about-muted";
  note.textContent = HELP_FOOTNOTE;
  nodes.push(note);
  body.replaceChildren(...nodes);
}

let built = false;

export function show_help() {
  if (any_dialog_open()) return;
  const dialog = document.getElementById("help-dialog");
  if (!built) {
    build_help_body(dialog.querySelector(".help-body"));
    dialog.querySelector("#help-close").addEventListener("click", () => dialog.close());
    built = true;
  }
  dialog.showModal();
}
