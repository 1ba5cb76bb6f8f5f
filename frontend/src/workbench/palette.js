// The command palette: every action but `quit` by name.
//
// The filter lower-cases the input and splits it at white space; an entry is
// shown when its lower-cased label holds every word. Entries keep the order
// of PALETTE_ENTRIES (no ranking, no limit). The key texts are shown only;
// the palette binds none of them. Running an entry closes the palette first.

export const PALETTE_ENTRIES = Object.freeze([
  ["new", "File: New", "Ctrl+N"],
  ["open", "File: Open...", "Ctrl+O"],
  ["open_folder", "File: Open folder...", "Ctrl+Shift+O"],
  ["search_folder", "File: Search in folder", "Ctrl+Shift+H"],
  ["save", "File: Save", "Ctrl+S"],
  ["save_as", "File: Save as...", "Ctrl+Shift+S"],
  ["history", "File: Version history..."],
  ["http_send", "HTTP: Send request at cursor", "Ctrl+Alt+R"],
  ["http_panel", "HTTP: Show response panel"],
  ["autosave", "File: Toggle autosave"],
  ["remote_images", "File: Toggle remote images"],
  ["close_pane", "File: Close pane", "Ctrl+W"],
  ["export_html", "Export: HTML..."],
  ["export_pdf", "Export: PDF...", "Ctrl+Shift+E"],
  ["export_docx", "Export: Word (DOCX)..."],
  ["export_odt", "Export: OpenDocument (ODT)..."],
  ["pdf_settings", "Export: Default PDF settings..."],
  ["print", "File: Print...", "Ctrl+P"],
  ["insert_image", "Insert: Image...", "Ctrl+Shift+I"],
  ["insert_table", "Insert: Table..."],
  ["insert_front_matter", "Insert: Front matter (YAML)", "Ctrl+Shift+Y"],
  ["toggle_sidebar", "View: Toggle sidebar", "Ctrl+Shift+L"],
  ["source", "View: Toggle source mode", "Ctrl+/"],
  ["toggle_terminal", "View: Toggle terminal (again in the terminal: new one)", "Ctrl+Shift+T"],
  ["toggle_browser", "View: Toggle browser"],
  ["split_terminal", "View: Split terminal (up to 3)"],
  ["restart_terminal", "View: Restart terminal in the selected folder"],
  ["toggle_split", "View: Toggle split view", "Ctrl+\\"],
  ["switch_pane", "View: Switch pane", "F6"],
  ["swap_panes", "View: Swap panes", "Ctrl+Shift+\\"],
  ["focus", "View: Toggle focus mode"],
  ["typewriter", "View: Toggle typewriter mode"],
  ["theme_auto", "Theme: Automatic"],
  ["theme_github", "Theme: GitHub"],
  ["theme_newsprint", "Theme: Newsprint"],
  ["theme_night", "Theme: Night"],
  ["theme_slate", "Theme: Slate"],
  ["spell_off", "Spellcheck: Off"],
  ["spell_en", "Spellcheck: English"],
  ["spell_it", "Spellcheck: Italian"],
  ["spell_both", "Spellcheck: English and Italian"],
  ["help", "Help: Shortcuts and tips"],
  ["about", "Help: About Velmo"],
].map(([id, label, keys = ""]) => Object.freeze({ id, label, keys })));

export function filter_entries(text) {
  const words = text.toLowerCase().split(/\s+/).filter(Boolean);
  return PALETTE_ENTRIES.filter((entry) => {
    const label = entry.label.toLowerCase();
    return words.every((word) => label.includes(word));
  });
}

// Builds the palette once; `run` runs an action by id.
export function create_palette(run) {
  const dialog = document.createElement("dialog");
  dialog.id = "palette";
  dialog.className = "app-dialog";
  const input = document.createElement("input");
  input.type = "text";
  input.placeholder = "Type a command";
  input.setAttribute("aria-label", "Command");
  input.autocomplete = "off";
  input.spellcheck = false;
  const list = document.createElement("div");
  list.setAttribute("role", "listbox");
  list.className = "palette-list";
  dialog.append(input, list);
  document.body.append(dialog);

  let shown = PALETTE_ENTRIES;
  let selected = 0;

  function render() {
    shown = filter_entries(input.value);
    selected = Math.max(0, Math.min(selected, shown.length - 1));
    list.replaceChildren(
      ...shown.map((entry, i) => {
        const item = document.createElement("div");
        item.setAttribute("role", "option");
        item.setAttribute("aria-selected", String(i === selected));
        item.dataset.action = entry.id;
        const label = document.createElement("span");
        label.className = "palette-label";
        label.textContent = entry.label;
        const keys = document.createElement("span");
        keys.className = "palette-keys";
        keys.textContent = entry.keys;
        item.append(label, keys);
        return item;
      }),
    );
    list.children[selected]?.scrollIntoView?.({ block: "nearest" });
  }

  function run_entry(entry) {
    if (!entry) return;
    dialog.close();
    run(entry.id);
  }

  input.addEventListener("input", () => {
    selected = 0;
    render();
  });
  input.addEventListener("keydown", (event) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (shown.length === 0) return;
      const step = event.key === "ArrowDown" ? 1 : -1;
      selected = (selected + step + shown.length) % shown.length;
      render();
    } else if (event.key === "Enter") {
      event.preventDefault();
      run_entry(shown[selected]);
    }
  });
  list.addEventListener("click", (event) => {
    const item = event.target.closest("[role=option]");
    if (item) run_entry(shown[[...list.children].indexOf(item)]);
  });
  // A press on the backdrop lands on the dialog itself, outside its content.
  dialog.addEventListener("mousedown", (event) => {
    if (event.target === dialog) dialog.close();
  });

  function open() {
    if (dialog.open) return;
    input.value = "";
    selected = 0;
    render();
    dialog.showModal();
    input.focus();
  }

  document.addEventListener("keydown", (event) => {
    const mod = event.ctrlKey || event.metaKey;
    if (!mod || !event.shiftKey || event.altKey || event.key.toLowerCase() !== "p") return;
    event.preventDefault();
    open();
  }, true);

  return { dialog, input, list, open };
}
