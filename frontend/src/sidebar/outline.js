// The sidebar's Outline tab (the headings of the active pane's document) and
// its Search tab (the native folder search over the open folder).
//
// Every text here comes from a document or a file and is set as plain text.
// Searches may overlap: each run takes a new generation, and an answer or
// failure of an older one is dropped.
import { invoke } from "../workbench/services.js";
import { current_folder, select_sidebar_tab, show_sidebar, sidebar_hooks } from "./tree.js";

const TEXTS = Object.freeze({
  no_headings: "No headings",
  no_folder: "Open a folder first",
  searching: "Searching...",
  no_results: "No results",
});

const HEADINGS = ".ProseMirror h1, .ProseMirror h2, .ProseMirror h3, .ProseMirror h4, .ProseMirror h5, .ProseMirror h6";

let outline_root = null;
// The headings the outline's entries stand for, by entry index; one listener
// on the list serves them all.
let outline_targets = [];

export function set_outline_root(element) {
  outline_root = element ?? null;
}

// The editor draws faint Markdown markers ("## ") into the block holding the
// cursor; they are decorations, not the heading's text.
function heading_text(heading) {
  if (!heading.querySelector(".syntax-marker")) return heading.textContent;
  const copy = heading.cloneNode(true);
  for (const marker of copy.querySelectorAll(".syntax-marker")) marker.remove();
  return copy.textContent;
}

function empty_row(text) {
  const row = document.createElement("li");
  row.className = "empty";
  row.textContent = text;
  return row;
}

export function refresh_outline() {
  const list = document.getElementById("outline");
  if (!list) return;
  const rows = document.createDocumentFragment();
  const targets = [];
  for (const heading of (outline_root ?? document).querySelectorAll(HEADINGS)) {
    const text = heading_text(heading).trim();
    if (text === "") continue;
    const row = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.className = `outline-item lvl-${heading.tagName[1]}`;
    button.dataset.index = String(targets.length);
    button.textContent = text;
    row.append(button);
    rows.append(row);
    targets.push(heading);
  }
  if (targets.length === 0) rows.append(empty_row(TEXTS.no_headings));
  outline_targets = targets;
  list.replaceChildren(rows);
}

function on_outline_click(event) {
  const button = event.target instanceof Element ? event.target.closest(".outline-item") : null;
  const heading = button ? outline_targets[Number(button.dataset.index)] : undefined;
  heading?.scrollIntoView({ block: "start", behavior: "smooth" });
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
