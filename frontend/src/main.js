// Entry of the page; the workbench starts here once it exists.
import * as bridge from "./shell/bridge.js";
import { page_ready } from "./shell/page.js";

// End-to-end tests drive the page through the same bridge it uses itself;
// the handle exists only while a WebDriver session controls the view.
if (navigator.webdriver) window.velmo_bridge_for_testing = bridge;

page_ready(document);
