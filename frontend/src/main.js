// Entry of the page: styles, then the workbench's start-up.
import "@fontsource/open-sans/400.css";
import "@fontsource/open-sans/400-italic.css";
import "@fontsource/open-sans/600.css";
import "@fontsource/open-sans/700.css";
import "@fontsource/open-sans/700-italic.css";
import "@milkdown/kit/prose/view/style/prosemirror.css";
import "./styles/themes.css";
import "./styles/workbench.css";
import "./styles/editor.css";
import "./styles/dialogs.css";
import * as bridge from "./shell/bridge.js";
import { page_ready } from "./shell/page.js";
import * as services from "./workbench/services.js";
import { start } from "./workbench/start.js";

// End-to-end tests drive the page through the same bridge and services it
// uses itself; the handles exist only while a WebDriver session controls the view.
if (navigator.webdriver) {
  window.velmo_bridge_for_testing = bridge;
  window.velmo_services_for_testing = services;
}

page_ready(document);
start().then(() => {
  document.documentElement.dataset.workbench = "started";
});
