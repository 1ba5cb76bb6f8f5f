// Images in a document: getting them in (the Insert image dialog, pasted and
// dropped files) and the addresses they are shown from.
//
// The page never loads a file or a remote address itself. Local images are
// read by the native side and remote ones fetched by it, and both become
// object addresses, kept in one cache for all panes until the next document
// load revokes them. A failed remote fetch shows the placeholder and is not
// cached, so the next display tries again. Remote images show only when the
// user has switched them on.
import { dialog_open, invoke, read_pref, show_error, show_toast, write_pref } from "../shell/services.js";
import { editor_view } from "./setup.js";
import { set_source_mode } from "./source.js";

export const image_mime_types = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  svg: "image/svg+xml",
};
const IMAGE_EXTENSIONS = Object.keys(image_mime_types);

export const SAVE_FIRST = "Save the document before inserting images";

const PLACEHOLDER_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" width="320" height="64">' +
  '<rect width="320" height="64" fill="#8883"/>' +
  '<text x="12" y="38" font-family="sans-serif" font-size="14" fill="#888">' +
  "Remote image blocked (File &gt; Remote images)</text></svg>";
export const remote_image_placeholder = "data:image/svg+xml;utf8," + encodeURIComponent(PLACEHOLDER_SVG);

export const image_url_cache = new Map();
let remote_images_enabled = false;

export function restore_remote_images() {
  remote_images_enabled = read_pref("remoteImages") === "true";
}

export function document_folder(path) {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut > 0 ? path.slice(0, cut) : path;
}

export function file_extension(name) {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

function decode_uri_or_keep(text) {
  try {
    return decodeURI(text);
  } catch {
    return text;
  }
}

async function fetch_remote_image_url(address) {
  const cached = image_url_cache.get(address);
  if (cached) return cached;
  try {
    const bytes = await invoke("fetch_remote_image", { url: address });
    const url = URL.createObjectURL(new Blob([bytes]));
    image_url_cache.set(address, url);
    return url;
  } catch {
    return remote_image_placeholder;
  }
}

export async function image_display_url(source, document_path) {
  if (/^(data|blob):/i.test(source)) return source;
  if (/^https?:/i.test(source)) {
    return remote_images_enabled ? fetch_remote_image_url(source) : remote_image_placeholder;
  }
  const local = decode_uri_or_keep(source.replace(/^file:\/\//i, ""));
  const absolute = local.startsWith("/") || /^[A-Za-z]:[/\\]/.test(local);
  if (!absolute && !document_path) return source;
  const full = absolute ? local : `${document_folder(document_path)}/${local}`;
  const cached = image_url_cache.get(full);
  if (cached) return cached;
  const type = image_mime_types[file_extension(full)];
  if (!type) return source;
  try {
    const bytes = await invoke("read_image_file", { path: full });
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    image_url_cache.set(full, url);
    return url;
  } catch {
    return source;
  }
}

export function revoke_image_urls() {
  for (const url of image_url_cache.values()) URL.revokeObjectURL(url);
  image_url_cache.clear();
}

const two = (n) => String(n).padStart(2, "0");

export function pasted_image_name(file, now = new Date()) {
  let extension = file_extension(file.name ?? "");
  if (extension === "") {
    const slash = (file.type ?? "").indexOf("/");
    extension = slash < 0 ? "png" : file.type.slice(slash + 1);
    if (extension === "svg+xml") extension = "svg";
  }
  if (file.name && !/^image\.[a-z0-9]+$/i.test(file.name)) return file.name;
  const stamp =
    `${now.getUTCFullYear()}${two(now.getUTCMonth() + 1)}${two(now.getUTCDate())}` +
    `${two(now.getUTCHours())}${two(now.getUTCMinutes())}${two(now.getUTCSeconds())}`;
  return `image-${stamp}.${extension}`;
}

export async function save_pasted_image(file, document_path) {
  if (!document_path) throw SAVE_FIRST;
  const bytes = new Uint8Array(await file.arrayBuffer());
  return invoke("save_asset", bytes, {
    "x-doc-dir": encodeURIComponent(document_folder(document_path)),
    "x-file-name": encodeURIComponent(pasted_image_name(file)),
  });
}

export async function upload_image(file, document_path) {
  try {
    return await save_pasted_image(file, document_path);
  } catch (error) {
    show_error(error);
    return "";
  }
}

export function create_image_node(schema, source, alt = "") {
  const type = schema.nodes["image-block"] ?? schema.nodes.image;
  if (!type) return null;
  try {
    return type.createAndFill({ src: source, alt, caption: alt });
  } catch {
    return null;
  }
}

export async function upload_pasted_images(files, schema, document_path) {
  const nodes = [];
  for (const file of files) {
    if (!(file.type ?? "").startsWith("image/")) continue;
    try {
      const node = create_image_node(schema, await save_pasted_image(file, document_path));
      if (node) nodes.push(node);
    } catch (error) {
      show_error(error);
      break;
    }
  }
  return nodes;
}

export async function import_dropped_images(paths, schema, document_path) {
  const images = paths.filter((path) => IMAGE_EXTENSIONS.includes(file_extension(path)));
  if (images.length === 0) return [];
  if (!document_path) {
    show_error(SAVE_FIRST);
    return [];
  }
  const nodes = [];
  for (const path of images) {
    try {
      const address = await invoke("import_asset", { src: path, docDir: document_folder(document_path) });
      const node = create_image_node(schema, address);
      if (node) nodes.push(node);
    } catch (error) {
      show_error(error);
      break;
    }
  }
  return nodes;
}

export async function pick_and_import_image(document_path) {
  if (!document_path) {
    show_error(SAVE_FIRST);
    return null;
  }
  const path = await dialog_open({
    multiple: false,
    directory: false,
    filters: [{ name: "Images", extensions: IMAGE_EXTENSIONS }],
  });
  if (typeof path !== "string" || path === "") return null;
  return invoke("import_asset", { src: path, docDir: document_folder(document_path) });
}

export async function insert_image(pane) {
  if (!pane) return;
  if (pane.sourceMode) await set_source_mode(pane, false);
  const address = await pick_and_import_image(pane.path);
  if (!address) return;
  const view = editor_view(pane);
  const node = create_image_node(view.state.schema, address);
  if (!node) return;
  view.dispatch(view.state.tr.replaceSelectionWith(node).scrollIntoView());
  view.focus();
}

export function remote_images() {
  remote_images_enabled = !remote_images_enabled;
  show_toast(`Remote images ${remote_images_enabled ? "on" : "off"}: reopen the document to apply`);
  write_pref("remoteImages", remote_images_enabled ? "true" : "false");
}
