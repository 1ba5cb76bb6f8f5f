// The About dialog: icon, version, update notice, licence and components.
//
// The licence text and the list of bundled components are chunks of their
// own, loaded on the first opening of their section; the list is generated
// at build time from the bundled packages.
import icon_url from "../../../app/icons/128x128.png";
import { current_update, version_label } from "./update.js";
import { open_url, show_error } from "../shell/services.js";

export function render_update_notice(element) {
  const update = current_update();
  if (!update) {
    element.hidden = true;
    return;
  }
  const link = document.createElement("a");
  link.href = update.url;
  link.textContent = `Update available: ${update.version}`;
  link.addEventListener("click", (event) => {
    event.preventDefault();
    open_url(update.url).catch(show_error);
  });
  element.replaceChildren(link);
  element.hidden = false;
}

// Fills a section's body the first time it is opened.
function load_on_first_open(details, load) {
  let loading = null;
  details.addEventListener("toggle", () => {
    if (!details.open || loading) return;
    loading = load().catch((error) => {
      loading = null;
      console.error("about:", error);
    });
  });
}

async function load_license() {
  const { LICENSE_TEXT } = await import("./license.js");
  document.getElementById("about-license-text").textContent = LICENSE_TEXT;
}

async function load_components() {
  const { default: components } = await import("virtual:velmo-components");
  const list = document.getElementById("about-components-list");
  list.replaceChildren(
    ...components.map(({ name, version, license }) => {
      const item = document.createElement("li");
      item.textContent = `${name} ${version}: ${license}`;
      return item;
    }),
  );
}

let wired = false;

function wire(dialog) {
  dialog.querySelector("#about-close").addEventListener("click", () => dialog.close());
  load_on_first_open(dialog.querySelector("#about-license"), load_license);
  load_on_first_open(dialog.querySelector("#about-components"), load_components);
  wired = true;
}

export async function show_about() {
  const dialog = document.getElementById("about-dialog");
  if (!wired) wire(dialog);
  document.getElementById("about-icon").src = icon_url;
  const label = await version_label();
  document.getElementById("about-version").textContent = label ? `Version ${label}` : "";
  render_update_notice(document.getElementById("about-update"));
  dialog.querySelector("#about-license").open = false;
  if (!dialog.open) dialog.showModal();
}
