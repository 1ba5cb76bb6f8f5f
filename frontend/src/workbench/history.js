// Version history of the active document.
// FIXME: not_available_yet: snapshots are not listed or restored yet.
import { not_available_yet } from "./not_yet.js";

export const show_history = () => not_available_yet("history");
