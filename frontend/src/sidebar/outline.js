// The sidebar's Outline tab (the headings of the active pane's document) and
// its Search tab (the native folder search over the open folder).
//
// Every text here comes from a document or a file and is set as plain text.
// Searches may overlap: each run takes a new generation, and an answer or
// failure of an older one is dropped.
import { invoke } from "../shell/services.js";
import { current_folder, select_sidebar_tab, show_sidebar, sidebar_hooks } from "./tree.js";

const TEXTS = Object.freeze({
  no_headings: "No headings",
  no_folder: "Open a folder first",
  searching: "Searching...",
  no_results: "No results",
});

const LEVELS = ["h1", "h2", "h3", "h4", "h5", "h6"];
const HEADINGS = LEVELS.map((tag) => `.ProseMirror ${tag}`).join(", ");
const HEADINGS_MARKERS = LEVELS.map((tag) => `.ProseMirror ${tag} .syntax-marker`).join(", ");

let outline_root = null;
// The headings the outline's entries stand for, in entry order; one listener
// on the list serves them all.
let outline_targets = [];

export function set_outline_root(element) {
  outline_root = element ?? null;
}

function empty_row(text) {
  const row = document.createElement("li");
  row.className = "empty";
  row.textContent = text;
  return row;
}

function entry_row() {
  const row = document.createElement("li");
  const button = document.createElement("button");
  button.type = "button";
  row.append(button);
  return row;
}

// The editor draws faint Markdown markers ("## ") into the block holding the
// cursor; they are decorations, not the heading's text.
function heading_text(heading, marked) {
  if (!marked.has(heading)) return heading.textContent;
  const copy = heading.cloneNode(true);
  for (const marker of copy.querySelectorAll(".syntax-marker")) marker.remove();
  return copy.textContent;
}

// Entries are updated in place: the outline is refreshed after every pause
// in typing, when its headings have mostly not changed, and rebuilding a
// long document's thousands of rows would cost more than the reading.
export function refresh_outline() {
  const list = document.getElementById("outline");
  if (!list) return;
  const scope = outline_root ?? document;
  const marked = new Set();
  for (const marker of scope.querySelectorAll(HEADINGS_MARKERS)) marked.add(marker.closest("h1, h2, h3, h4, h5, h6"));
  const targets = [];
  const rows = list.children;
  if (rows.length > 0 && rows[0].classList.contains("empty")) rows[0].remove();
  const added = document.createDocumentFragment();
  for (const heading of scope.querySelectorAll(HEADINGS)) {
    const text = heading_text(heading, marked).trim();
    if (text === "") continue;
    const row = rows[targets.length] ?? added.appendChild(entry_row());
    const button = row.firstElementChild;
    const name = `outline-item lvl-${heading.tagName[1]}`;
    if (button.className !== name) button.className = name;
    if (button.textContent !== text) button.textContent = text;
    targets.push(heading);
  }
  while (rows.length > targets.length) list.lastElementChild.remove();
  list.append(added);
  if (targets.length === 0) list.append(empty_row(TEXTS.no_headings));
  outline_targets = targets;
}

function on_outline_click(event) {
  const button = event.target instanceof Element ? event.target.closest(".outline-item") : null;
  if (!button) return;
  const index = Array.prototype.indexOf.call(button.parentElement.parentElement.children, button.parentElement);
  outline_targets[index]?.scrollIntoView({ block: "start", behavior: "smooth" });
}

// Search.

const search = {
  case_sensitive: false,
  generation: 0,
  // The hits shown, by row index, with the query they were found for.
  hits: [],
  query: "",
};

const $ = (id) => document.getElementById(id);

export function relative_display_path(path) {
  const root = current_folder();
  if (root === null || !path.startsWith(root)) return path;
  return path.slice(root.length).replace(/^[/\\]+/, "");
}

function file_header(path) {
  const row = document.createElement("li");
  row.className = "search-file";
  row.textContent = relative_display_path(path);
  row.title = path;
  return row;
}

function hit_row(hit, index) {
  const row = document.createElement("li");
  const button = document.createElement("button");
  button.type = "button";
  button.className = "search-hit";
  button.title = hit.text;
  button.dataset.index = String(index);
  const line = document.createElement("span");
  line.className = "line";
  line.textContent = String(hit.line);
  const text = document.createElement("span");
  text.className = "text";
  text.textContent = hit.text;
  button.append(line, text);
  row.append(button);
  return row;
}

function status_of(result) {
  const { hits, truncated } = result;
  if (hits.length === 0) return TEXTS.no_results;
  const files = new Set(hits.map((hit) => hit.path)).size;
  const more = truncated ? "+" : "";
  return `${hits.length}${more} results in ${files} files${truncated ? " (partial)" : ""}`;
}

export async function run_folder_search() {
  const input = $("folder-search-input");
  const status = $("folder-search-status");
  const results = $("folder-search-results");
  const query = input.value;
  // Every run supersedes the ones before it, also one that ends at once:
  // a cleared field must not be filled again by an older answer.
  const generation = ++search.generation;
  results.replaceChildren();
  search.hits = [];
  if (query.trim() === "") {
    status.textContent = "";
    return;
  }
  const root = current_folder();
  if (root === null) {
    status.textContent = TEXTS.no_folder;
    return;
  }
  status.textContent = TEXTS.searching;
  let result;
  try {
    result = await invoke("search_folder", { root, query, caseSensitive: search.case_sensitive });
  } catch (error) {
    if (generation === search.generation) status.textContent = error instanceof Error ? error.message : String(error);
    return;
  }
  if (generation !== search.generation) return;
  status.textContent = status_of(result);
  const rows = document.createDocumentFragment();
  let previous = null;
  result.hits.forEach((hit, index) => {
    if (hit.path !== previous) rows.append(file_header(hit.path));
    previous = hit.path;
    rows.append(hit_row(hit, index));
  });
  search.hits = result.hits;
  search.query = query;
  results.replaceChildren(rows);
}

function on_hit_click(event) {
  const button = event.target instanceof Element ? event.target.closest(".search-hit") : null;
  const hit = button ? search.hits[Number(button.dataset.index)] : undefined;
  if (hit) sidebar_hooks().onOpenMatch?.(hit.path, search.query, event.ctrlKey || event.metaKey);
}

export function init_folder_search() {
  $("outline")?.addEventListener("click", on_outline_click);
  const input = $("folder-search-input");
  input?.addEventListener("keydown", (event) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    run_folder_search();
  });
  const toggle = $("folder-search-case");
  toggle?.addEventListener("click", () => {
    search.case_sensitive = !search.case_sensitive;
    toggle.classList.toggle("active", search.case_sensitive);
    toggle.setAttribute("aria-pressed", String(search.case_sensitive));
    run_folder_search();
  });
  $("folder-search-results")?.addEventListener("click", on_hit_click);
}

export function show_search_panel() {
  show_sidebar();
  select_sidebar_tab("search");
}
