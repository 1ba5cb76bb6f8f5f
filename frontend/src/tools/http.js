// The HTTP request runner: sending the request at the cursor and the response panel.
// FIXME: not_available_yet: the runner is not built yet.
import { not_available_yet } from "../shell/not_yet.js";

let document_path = () => null;

export function set_document_path_getter(getter) {
  document_path = getter;
}

// FIXME: not_available_yet: no HTTP request blocks are recognised yet.
export const in_http_block = (_state) => false;
export const run_http_send = (_view) => not_available_yet("http_send");
// The send buttons beside request blocks in code blocks; `send` sends the
// request at the cursor.
// FIXME: not_available_yet: no buttons until request blocks are recognised.
export const send_request_buttons = (_send) => [];
export const open_http_panel = () => not_available_yet("http_panel");
