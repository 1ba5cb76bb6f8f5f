// The HTTP request runner: sending the request at the cursor, the question
// before a request goes to a host, and the response panel below the panes
// with the last ten responses and the environment picker.
//
// Approvals are kept by scheme, host and port ("https://h:443"), not by the
// host alone: approving secrets for https://h must not let them travel over
// plain http://h unasked. History, named responses and approvals live until
// the page reloads; nothing of them is stored.
import { ask, invoke, read_pref, show_error, show_toast, write_pref } from "../shell/services.js";
import { update_browser_bounds } from "./browser.js";
import {
  http_blocks_text,
  in_http_block,
  json_text,
  parse_file_variables,
  parse_json,
  request_at_line,
  resolve_request,
} from "./http_blocks.js";

export { http_blocks_text, in_http_block, send_request_buttons } from "./http_blocks.js";

const HISTORY_LIMIT = 10;
const ADDRESS_SHOWN = 300;
const DEFAULT_PORTS = { "http:": "80", "https:": "443" };

const named_responses = new Map();
let response_history = [];
let shown_response = null;
let http_output_tab = "body";
const approved_hosts = new Set();
const approved_secret_hosts = new Set();
let http_environments = {};
let document_path = () => null;

export function set_document_path_getter(getter) {
  document_path = getter;
}

const element = (id) => document.getElementById(id);
const message_of = (error) => (error instanceof Error ? error.message : String(error));

// Everything before the last "/" or "\", or "" for a document never saved.
export function document_folder(path) {
  if (!path) return "";
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut < 0 ? "" : path.slice(0, cut);
}

function set_summary(text, kind) {
  const summary = element("http-summary");
  if (!summary) return;
  summary.textContent = text;
  summary.classList.remove("http-ok", "http-bad");
  if (kind) summary.classList.add(kind);
}

function set_panel_visible(visible) {
  const panel = element("http-panel");
  if (!panel || panel.hidden === !visible) return;
  panel.hidden = !visible;
  update_browser_bounds();
}

export async function run_http_send(view) {
  if (!in_http_block(view)) {
    show_toast("Put the cursor in an http code block", "error");
    return;
  }
  try {
    await send_request_at_cursor(view);
  } catch (error) {
    set_summary("Request failed", "http-bad");
    show_error(message_of(error));
  }
}

export function environment_variables() {
  const members = (value) => (value !== null && typeof value === "object" && !Array.isArray(value) ? value : {});
  const vars = new Map(Object.entries(members(http_environments.$shared)));
  const chosen = selected_environment();
  if (chosen) for (const [name, value] of Object.entries(members(http_environments[chosen]))) vars.set(name, value);
  return vars;
}

function selected_environment() {
  const stored = read_pref("httpEnv");
  return stored && stored !== "$shared" && Object.hasOwn(http_environments, stored) ? stored : "";
}

export async function send_request_at_cursor(view) {
  const { $from } = view.state.selection;
  const text = $from.parent.textContent;
  const line = text.slice(0, $from.parentOffset).split("\n").length - 1;
  const request = request_at_line(text, line);
  if (!request) throw new Error("no request at the cursor");
  const folder = document_folder(document_path());
  const context = {
    fileVars: parse_file_variables(http_blocks_text(view)),
    envVars: environment_variables(),
    responses: named_responses,
    secrets: new Set(),
    processEnv: (name) => invoke("http_process_env", { name }),
    dotenv: (name) => invoke("http_dotenv", { name, folder }),
  };
  const resolved = await resolve_request(request, context);
  if (!(await confirm_request_host(resolved.method, resolved.url, [...context.secrets]))) return;
  set_panel_visible(true);
  set_summary(`${resolved.method} ${resolved.url} ...`, null);
  const spinner = element("http-spinner");
  if (spinner) spinner.hidden = false;
  let response;
  try {
    response = await invoke("http_send", {
      request: {
        method: resolved.method,
        url: resolved.url,
        headers: resolved.headers,
        body: resolved.body === "" ? null : resolved.body,
      },
    });
  } finally {
    if (spinner) spinner.hidden = true;
  }
  if (request.name) named_responses.set(request.name, { headers: response.headers, body: response.body });
  const entry = {
    label: `${response.status} ${resolved.method} ${resolved.url}`,
    response,
    request: `${resolved.method} ${resolved.url}`,
  };
  response_history = [entry, ...response_history].slice(0, HISTORY_LIMIT);
  shown_response = entry;
  render_response_history();
  render_http_panel();
}

const strip_controls = (text) => String(text).replace(/[\u0000-\u001f\u007f-\u009f]/g, "");

export function approval_key(url) {
  return `${url.protocol}//${url.hostname}:${url.port || DEFAULT_PORTS[url.protocol] || ""}`;
}

export async function confirm_request_host(method, address, secrets) {
  const url = new URL(address);
  const key = approval_key(url);
  const approved = secrets.length > 0 ? approved_secret_hosts : approved_hosts;
  if (approved.has(key)) return true;
  const href = url.href.length > ADDRESS_SHOWN ? `${url.href.slice(0, ADDRESS_SHOWN)}...` : url.href;
  const paragraphs = [`Host: ${strip_controls(url.host)}`, `${strip_controls(method)} ${strip_controls(href)}`];
  if (url.username || url.password)
    paragraphs.push("Warning: the address contains a user name or password before the host.");
  if (secrets.length > 0) paragraphs.push(`It sends values of: ${secrets.map(strip_controls).join(", ")}`);
  const yes = await ask(paragraphs.join("\n\n"), { kind: "warning", okLabel: "Send", cancelLabel: "Cancel" });
  if (yes) {
    approved_hosts.add(key);
    if (secrets.length > 0) approved_secret_hosts.add(key);
  }
  return yes;
}

export const format_size = (size) => (size < 1024 ? `${size} B` : `${(size / 1024).toFixed(1)} KB`);

export function response_body_text(response) {
  if (response.binary) return `(binary content, ${response.size} bytes)`;
  const type = response.headers.find(([name]) => name.toLowerCase() === "content-type")?.[1] ?? "";
  if (type.includes("json") || /^\s*[{[]/.test(response.body)) {
    try {
      return json_text(parse_json(response.body), "", "  ");
    } catch {
      return response.body;
    }
  }
  return response.body;
}

export function render_http_panel() {
  for (const button of document.querySelectorAll("#http-panel [data-http-tab]"))
    button.classList.toggle("active", button.dataset.httpTab === http_output_tab);
  const output = element("http-output");
  if (!shown_response) {
    set_summary("No request sent yet", null);
    if (output) output.textContent = "";
    return;
  }
  const r = shown_response.response;
  const truncated = r.truncated ? " (truncated)" : "";
  set_summary(
    `${r.status} ${r.statusText} · ${r.millis} ms · ${format_size(r.size)}${truncated}`,
    r.status >= 400 ? "http-bad" : "http-ok",
  );
  if (!output) return;
  output.textContent =
    http_output_tab === "body"
      ? response_body_text(r)
      : r.headers.map(([name, value]) => `${name}: ${value}`).join("\n");
}

export function render_response_history() {
  const picker = element("http-history");
  if (!picker) return;
  picker.replaceChildren(
    ...response_history.map((entry, i) => {
      const option = document.createElement("option");
      option.value = String(i);
      option.textContent = entry.label;
      return option;
    }),
  );
  const at = response_history.indexOf(shown_response);
  if (at >= 0) picker.value = String(at);
}

export async function load_http_environments() {
  http_environments = {};
  try {
    const parsed = JSON.parse(await invoke("http_env"));
    if (parsed !== null && typeof parsed === "object" && !Array.isArray(parsed)) http_environments = parsed;
  } catch (error) {
    show_toast(`http-env.json: ${message_of(error)}`, "error");
  }
  const picker = element("http-env");
  if (!picker) return;
  const names = Object.keys(http_environments).filter((name) => name !== "$shared");
  picker.replaceChildren(
    ...[["", "No environment"], ...names.map((name) => [name, name])].map(([value, label]) => {
      const option = document.createElement("option");
      option.value = value;
      option.textContent = label;
      return option;
    }),
  );
  picker.value = selected_environment();
}

export async function open_http_panel() {
  set_panel_visible(true);
  await load_http_environments();
  render_http_panel();
}

function copy_output() {
  const text = element("http-output")?.textContent ?? "";
  if (text === "") return;
  invoke("clipboard_set", { text }).catch((error) => show_error(error));
}

let wired = false;

// At start: the panel's events, the environments, the (hidden) panel drawn.
export async function init_http_panel() {
  if (!wired && element("http-panel")) {
    wired = true;
    element("http-env")?.addEventListener("change", (event) => write_pref("httpEnv", event.target.value));
    element("http-history")?.addEventListener("change", (event) => {
      shown_response = response_history[Number(event.target.value)] ?? shown_response;
      render_http_panel();
    });
    for (const button of document.querySelectorAll("#http-panel [data-http-tab]"))
      button.addEventListener("click", () => {
        http_output_tab = button.dataset.httpTab;
        render_http_panel();
      });
    element("http-copy")?.addEventListener("click", copy_output);
    element("http-close")?.addEventListener("click", () => set_panel_visible(false));
  }
  render_http_panel();
  await load_http_environments();
}

// The page's state back to its start, for tests.
export function reset_http_state_for_testing() {
  named_responses.clear();
  response_history = [];
  shown_response = null;
  http_output_tab = "body";
  approved_hosts.clear();
  approved_secret_hosts.clear();
  http_environments = {};
  wired = false;
}
