// Panes: the document holders of the workbench, one at start, two side by
// side when the view is split.
//
// A pane owns its document's path, its last saved text (`savedMarkdown`), its
// dirty state, the file time last seen on disk, the change bar and the editor
// showing the text. A pane's document changes only through `load_document`.
//
// Invariants: at most two panes; once start-up has shown the first pane one
// of them is always active (class `active`); the container `panes` holds the
// panes in list order, with the separator between them exactly while there
// are two (and then the class `split`). The split share `--split` belongs to
// whichever pane is first, so a swap leaves the left width where it was.
import {
  create_pane_editor,
  destroy_editor,
  focus_editor,
  load_pane_text,
  pane_text,
  pane_text_differs,
} from "../editor/setup.js";
import { set_front_matter } from "../editor/frontmatter.js";
import { revoke_image_urls } from "../editor/images.js";
import { attach_source_undo, set_source_mode } from "../editor/source.js";
import { apply_spellcheck } from "../editor/spell.js";
import { refresh_outline, set_outline_root } from "../sidebar/outline.js";
import { set_active_file } from "../sidebar/tree.js";
import { refresh_toolbar } from "./actions.js";
import {
  hide_change_bar,
  ignore_external_change,
  may_discard,
  open_document,
  reload_document,
  schedule_autosave,
} from "./documents.js";
import { read_pref, show_error, window_set_title, write_pref } from "../shell/services.js";
import { schedule_session_save } from "./session.js";
import { schedule_status } from "./status.js";

const MAX_PANES = 2;
const DIRTY_MARK = "● ";

const workbench = {
  panes: [],
  active: null,
  container: null,
  separator: null,
  find_bar: null,
  adding: null,
};

export const panes = () => workbench.panes;
export const pane_count = () => workbench.panes.length;
export const active_pane = () => workbench.active;

export const find_bar = () => workbench.find_bar;

export function set_find_bar(controller) {
  workbench.find_bar = controller;
}

// Takes the pane container and builds its separator; once, at start.
export function init_panes(container) {
  const separator = document.createElement("div");
  separator.id = "pane-resizer";
  separator.className = "pane-resizer";
  workbench.container = container;
  workbench.separator = separator;
  attach_split_resizer(container, separator);
}

// A pane button runs its operation; a failure becomes an error toast.
function on_click(button, run) {
  button.addEventListener("click", () => {
    Promise.resolve()
      .then(run)
      .catch(show_error);
  });
}

// After any change of a pane's text: its dirty flag, then the follow-ups.
function text_changed(pane, dirty, while_active) {
  set_dirty(pane, dirty);
  if (pane === workbench.active) while_active();
  schedule_autosave(pane);
  schedule_session_save();
}

// What a pane's editor reports. The outline is rebuilt only when headings
// were written: its entries are the document's headings, so a change
// elsewhere leaves it as it is.
function editor_listener(pane) {
  return {
    changed: ({ differs_from, headings }) =>
      text_changed(pane, differs_from(pane.savedMarkdown), () => {
        if (headings) refresh_outline();
        schedule_status();
      }),
    mode_changed: (on) => {
      if (pane !== workbench.active) return;
      if (!on) refresh_outline();
      workbench.find_bar?.refresh();
      schedule_status();
    },
    front_added: () => {
      set_dirty(pane, true);
      schedule_autosave(pane);
      schedule_session_save();
    },
    open_document: (path, in_other_pane) => open_document(path, in_other_pane),
    // Until now the saved text held the parts still waiting as they stood in
    // the file; an unchanged document's text is now the editor's own.
    loaded: ({ text }) => {
      if (!pane.dirty) pane.savedMarkdown = text;
      if (pane !== workbench.active) return;
      refresh_outline();
      workbench.find_bar?.refresh();
      schedule_status();
    },
  };
}

export async function create_pane() {
  const el = document.getElementById("pane-template").content.firstElementChild.cloneNode(true);
  const pane = {
    el,
    editorEl: el.querySelector(".pane-editor"),
    sourceEl: el.querySelector(".pane-source"),
    titleEl: el.querySelector(".pane-title"),
    changeBar: el.querySelector(".external-change"),
    frontEl: el.querySelector(".pane-frontmatter"),
    path: null,
    savedMarkdown: "",
    front: null,
    dirty: false,
    sourceMode: false,
    knownMtime: null,
    editor: null,
    sourceUndo: null,
  };
  pane.editor = await create_pane_editor(pane, editor_listener(pane));

  el.addEventListener("pointerdown", () => activate_pane(pane), true);
  el.addEventListener("focusin", () => activate_pane(pane));
  on_click(el.querySelector(".pane-close"), () => close_document(pane));
  on_click(el.querySelector(".external-change-reload"), () => reload_document(pane));
  on_click(el.querySelector(".external-change-ignore"), () => ignore_external_change(pane));

  const source = pane.sourceEl;
  for (const type of ["select", "keyup", "pointerup"]) source.addEventListener(type, schedule_status);
  source.addEventListener("input", () =>
    text_changed(pane, source.value !== pane.savedMarkdown, () => {
      workbench.find_bar?.onSourceInput();
      schedule_status();
    }),
  );
  pane.sourceUndo = attach_source_undo(source);

  const front = pane.frontEl.querySelector("textarea");
  front.addEventListener("input", () => {
    pane.front = front.value;
    text_changed(pane, pane_text_differs(pane, pane.savedMarkdown), () => {});
  });
  on_click(pane.frontEl.querySelector(".pane-frontmatter-remove"), () => {
    set_front_matter(pane, null);
    text_changed(pane, pane_text_differs(pane, pane.savedMarkdown), () => {});
  });

  apply_spellcheck(pane);
  return pane;
}

// Start-up's first pane: placed and made active without the follow-ups of
// `activate_pane`, which start-up runs itself in its own order.
export function show_first_pane(pane) {
  workbench.panes.push(pane);
  workbench.container.append(pane.el);
  workbench.active = pane;
  pane.el.classList.add("active");
}

export async function add_pane() {
  if (workbench.panes.length >= MAX_PANES) throw new Error("add_pane: both panes are open already");
  const pane = await create_pane();
  workbench.container.append(workbench.separator, pane.el);
  workbench.container.classList.add("split");
  workbench.panes.push(pane);
  await load_document(pane, null, "");
  apply_spellcheck(pane);
  return pane;
}

export async function load_document(pane, path, text) {
  await set_source_mode(pane, false);
  revoke_image_urls();
  pane.path = path;
  pane.knownMtime = null;
  hide_change_bar(pane);
  load_pane_text(pane, text, true);
  pane.savedMarkdown = pane_text(pane);
  pane.dirty = false;
  refresh_titles();
  if (pane === workbench.active) {
    refresh_outline();
    set_active_file(path);
    refresh_toolbar();
  }
}

export async function close_document(pane) {
  if (!(await may_discard(pane))) return;
  if (!workbench.panes.includes(pane)) return;
  if (workbench.panes.length === 1) {
    await load_document(pane, null, "");
    return;
  }
  workbench.panes.splice(workbench.panes.indexOf(pane), 1);
  pane.el.remove();
  workbench.separator.remove();
  workbench.container.classList.remove("split");
  destroy_editor(pane);
  if (workbench.active === pane) {
    const rest = workbench.panes[0];
    workbench.active = rest;
    rest.el.classList.add("active");
    set_outline_root(rest.editorEl);
    refresh_outline();
    set_active_file(rest.path);
    refresh_titles();
    workbench.find_bar?.refresh();
    focus_pane(rest);
  }
  refresh_toolbar();
  schedule_session_save();
}

export function activate_pane(pane) {
  if (workbench.active === pane) return;
  const previous = workbench.active;
  workbench.active = pane;
  for (const other of workbench.panes) other.el.classList.toggle("active", other === pane);
  set_outline_root(pane.editorEl);
  refresh_outline();
  set_active_file(pane.path);
  refresh_titles();
  refresh_toolbar();
  schedule_status();
  workbench.find_bar?.retarget(previous?.editor ?? null);
}

export function focus_pane(pane) {
  if (pane.sourceMode) pane.sourceEl.focus();
  else focus_editor(pane);
  activate_pane(pane);
}

export function set_dirty(pane, flag) {
  if (flag === pane.dirty) return;
  pane.dirty = flag;
  refresh_titles();
}

export function document_name(pane) {
  if (pane.path === null) return "Untitled";
  const parts = pane.path.split(/[/\\]/);
  return parts[parts.length - 1];
}

const title_of = (pane) => (pane.dirty ? DIRTY_MARK : "") + document_name(pane);

export function refresh_titles() {
  for (const pane of workbench.panes) pane.titleEl.textContent = title_of(pane);
  if (!workbench.active) return;
  const title = `${title_of(workbench.active)} | Velmo`;
  if (document.title === title) return;
  document.title = title;
  window_set_title(title).catch(() => {});
}

// Action handlers.

export async function toggle_split() {
  if (workbench.adding) return workbench.adding;
  if (workbench.panes.length === 2) return close_document(workbench.panes[1]);
  workbench.adding = add_pane();
  try {
    focus_pane(await workbench.adding);
  } finally {
    workbench.adding = null;
  }
}

export function switch_pane() {
  if (workbench.panes.length !== 2) return;
  focus_pane(workbench.panes.find((pane) => pane !== workbench.active));
}

export function swap_panes() {
  if (workbench.panes.length !== 2) return;
  const offsets = workbench.panes.map((pane) => pane.el.querySelector(".pane-scroller").scrollTop);
  workbench.panes.reverse();
  offsets.reverse();
  const [first, second] = workbench.panes;
  workbench.container.append(first.el, workbench.separator, second.el);
  workbench.panes.forEach((pane, i) => {
    pane.el.querySelector(".pane-scroller").scrollTop = offsets[i];
  });
  focus_pane(workbench.active);
  schedule_session_save();
}

// The split resizer: `--split` is the first pane's share in percent.

const SPLIT_MIN = 20;
const SPLIT_MAX = 80;
const SPLIT_DEFAULT = 50;
const SPLIT_KEY_STEP = 2;

export const clamp_split = (value) => Math.min(SPLIT_MAX, Math.max(SPLIT_MIN, value));

export function attach_split_resizer(container, separator) {
  const apply = (value) => container.style.setProperty("--split", String(clamp_split(value)));
  const current = () => Number.parseFloat(container.style.getPropertyValue("--split")) || SPLIT_DEFAULT;
  const store = () => write_pref("splitPercent", String(current()));

  const stored = Number(read_pref("splitPercent"));
  if (Number.isFinite(stored) && stored !== 0) apply(stored);

  separator.tabIndex = 0;
  separator.setAttribute("role", "separator");
  separator.setAttribute("aria-orientation", "vertical");
  separator.setAttribute("aria-label", "Resize panes");

  let dragging = null;
  separator.addEventListener("pointerdown", (event) => {
    event.preventDefault();
    dragging = event.pointerId;
    separator.setPointerCapture?.(event.pointerId);
    document.body.classList.add("resizing");
  });
  separator.addEventListener("pointermove", (event) => {
    if (dragging === null) return;
    const box = container.getBoundingClientRect();
    if (box.width > 0) apply(((event.clientX - box.left) / box.width) * 100);
  });
  const release = (event) => {
    if (dragging === null) return;
    separator.releasePointerCapture?.(event.pointerId);
    dragging = null;
    document.body.classList.remove("resizing");
    store();
  };
  separator.addEventListener("pointerup", release);
  separator.addEventListener("pointercancel", release);
  separator.addEventListener("dblclick", () => {
    apply(SPLIT_DEFAULT);
    store();
  });
  separator.addEventListener("keydown", (event) => {
    if (event.key !== "ArrowLeft" && event.key !== "ArrowRight") return;
    event.preventDefault();
    apply(current() + (event.key === "ArrowLeft" ? -SPLIT_KEY_STEP : SPLIT_KEY_STEP));
    store();
  });
}
