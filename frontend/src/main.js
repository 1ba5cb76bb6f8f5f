// Entry of the page: styles, then the workbench's start-up.
import "@fontsource/open-sans/400.css";
import "@fontsource/open-sans/400-italic.css";
import "@fontsource/open-sans/600.css";
import "@fontsource/open-sans/700.css";
import "@fontsource/open-sans/700-italic.css";
import "@milkdown/kit/prose/view/style/prosemirror.css";
import "@milkdown/kit/prose/gapcursor/style/gapcursor.css";
import "@milkdown/kit/prose/tables/style/tables.css";
import "katex/dist/katex.min.css";
import "./styles/themes.css";
import "./styles/workbench.css";
import "./styles/editor.css";
import "./styles/layers.css";
import "./styles/dialogs.css";
import { editor_markdown, editor_view, load_pane_text, pane_loaded, pane_text_differs } from "./editor/setup.js";
import * as bridge from "./shell/bridge.js";
import { page_ready } from "./shell/page.js";
import { refresh_outline } from "./sidebar/outline.js";
import { current_folder, open_folder_in_sidebar, refresh_tree } from "./sidebar/tree.js";
import { highlight_code, render_diagrams, render_formulas } from "./output/prerender.js";
import { terminal_emulators_for_testing } from "./tools/terminal.js";
import { active_pane, load_document } from "./workbench/panes.js";
import * as services from "./shell/services.js";
import { start } from "./workbench/start.js";

// End-to-end tests drive the page through the same bridge and services it
// uses itself; the handles exist only while a WebDriver session controls the view.
if (navigator.webdriver) {
  window.velmo_bridge_for_testing = bridge;
  window.velmo_services_for_testing = services;
  window.velmo_editor_for_testing = {
    active_pane,
    load_document,
    load_pane_text,
    editor_view,
    editor_markdown,
    pane_loaded,
    pane_text_differs,
  };
  window.velmo_sidebar_for_testing = { current_folder, open_folder_in_sidebar, refresh_tree, refresh_outline };
  window.velmo_terminal_for_testing = { emulators: terminal_emulators_for_testing };
  window.velmo_export_for_testing = { render_diagrams, render_formulas, highlight_code };
}

page_ready(document);
start().then(() => {
  document.documentElement.dataset.workbench = "started";
});
