// Image insertion, import and display.
// FIXME: not_available_yet: nothing is imported yet, so a drop inserts nothing.
import { not_available_yet } from "../workbench/not_yet.js";
import { read_pref } from "../workbench/services.js";

let remote_images_on = false;

export function restore_remote_images() {
  remote_images_on = read_pref("remoteImages") === "true";
}

export async function import_dropped_images(_paths, _schema, _document_path) {
  return [];
}

export function revoke_image_urls() {}

export const insert_image = () => not_available_yet("insert_image");
export const remote_images = () => not_available_yet("remote_images");
