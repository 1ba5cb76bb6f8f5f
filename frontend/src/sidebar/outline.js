// The sidebar's outline of the active document and its folder search panel.
// FIXME: not_available_yet: neither is built yet.
import { not_available_yet } from "../workbench/not_yet.js";

export function set_outline_root(_element) {}

export function refresh_outline() {}

export const show_search_panel = () => not_available_yet("search_folder");
