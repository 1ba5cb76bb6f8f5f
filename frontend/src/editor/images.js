// Image insertion, import and display.
// FIXME: not_available_yet: nothing is imported yet, so a drop inserts nothing.
import { not_available_yet } from "../shell/not_yet.js";
import { read_pref, show_error } from "../shell/services.js";

let remote_images_on = false;

export function restore_remote_images() {
  remote_images_on = read_pref("remoteImages") === "true";
}

export async function import_dropped_images(_paths, _schema, _document_path) {
  return [];
}

export function revoke_image_urls() {}

// The components' hooks: the address an image is shown from, an uploaded
// file's address, and the nodes of files pasted or dropped on the editor.
export const image_display_url = (source, _document_path) => source;

export async function upload_image(_file, _document_path) {
  show_error("insert_image: not available yet");
  return "";
}

export async function upload_pasted_images(_files, _schema, _document_path) {
  return [];
}

export const insert_image = () => not_available_yet("insert_image");
export const remote_images = () => not_available_yet("remote_images");
