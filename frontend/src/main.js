// Entry of the page; the workbench starts here once it exists.
import "./styles/dialogs.css";
import * as bridge from "./shell/bridge.js";
import { page_ready } from "./shell/page.js";
import * as services from "./workbench/services.js";

// End-to-end tests drive the page through the same bridge and services it
// uses itself; the handles exist only while a WebDriver session controls the view.
if (navigator.webdriver) {
  window.velmo_bridge_for_testing = bridge;
  window.velmo_services_for_testing = services;
}

page_ready(document);
