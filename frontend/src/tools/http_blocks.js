// The request language of ```http code blocks: how a block divides into
// requests, how one request reads (name, method, address, headers, body),
// and how {{ }} variables are filled in from file variables, environments,
// system variables, .env files, process variables and earlier responses.
//
// Everything here is pure but for the editor pieces at the end (the check
// for an http block, the text of all of them, the send buttons); the clock,
// the random source and the UUID maker come in through the variable
// context so tests can fix them.
//
// JSON bodies are read with a reader of our own that keeps each number's
// source text: JSON.parse would turn 12345678901234567890 into
// 12345678901234567000, and a token sent on through a variable, or shown
// in the panel, must be what the server sent.
import { language } from "@codemirror/language";
import { RangeSetBuilder, StateField } from "@codemirror/state";
import { Decoration, EditorView, WidgetType } from "@codemirror/view";

const METHODS = ["GET", "POST", "PUT", "PATCH", "DELETE", "HEAD", "OPTIONS", "TRACE", "CONNECT"];
const MAX_DEPTH = 5;
const NAME_CHARS = "[A-Za-z0-9_.-]+";
const FILE_VARIABLE = new RegExp(`^@(${NAME_CHARS})\\s*=\\s*(.*)$`);
const NAME_COMMENT = new RegExp(`^(?:#|//)\\s*@name\\s+(${NAME_CHARS})\\s*$`);
const VARIABLE = /\{\{\s*([^{}\s](?:[^{}]*[^{}\s])?)\s*\}\}/g;

export const split_lines = (text) => text.split("\n").map((line) => (line.endsWith("\r") ? line.slice(0, -1) : line));

const is_separator = (line) => line.startsWith("###");
const is_blank = (line) => line.trim() === "";
const is_comment = (line) => /^\s*(#|\/\/)/.test(line);
const is_file_variable = (line) => FILE_VARIABLE.test(line.trim());

// Sections between separators: {start (the first line's number), lines}.
export function split_request_sections(text) {
  const sections = [];
  let current = { start: 0, lines: [] };
  split_lines(text).forEach((line, i) => {
    if (is_separator(line)) {
      sections.push(current);
      current = { start: i + 1, lines: [] };
    } else {
      current.lines.push(line);
    }
  });
  sections.push(current);
  return sections;
}

const request_line_index = (lines) =>
  lines.findIndex((line) => !is_blank(line) && !is_comment(line) && !is_file_variable(line));

export function list_requests(text) {
  const requests = [];
  for (const section of split_request_sections(text)) {
    const index = request_line_index(section.lines);
    if (index >= 0) requests.push({ start: section.start, request_line: section.start + index });
  }
  return requests;
}

// The separator after a section counts as its own: on a "###" line the
// request above is meant.
export function request_at_line(text, line) {
  const section = split_request_sections(text).find((s) => s.start <= line && line <= s.start + s.lines.length);
  return section ? parse_request(section.lines) : null;
}

export function parse_request(lines) {
  const index = request_line_index(lines);
  if (index < 0) return null;
  let name = null;
  for (const line of lines.slice(0, index)) {
    const match = NAME_COMMENT.exec(line.trim());
    if (match) name = match[1];
  }
  let text = lines[index].trim();
  let i = index + 1;
  for (; i < lines.length && /^\s+[?&]/.test(lines[i]); i++) text += lines[i].trim();
  text = text.replace(/\s+HTTP\/[\d.]+$/i, "");
  const word = /^\S+/.exec(text)?.[0] ?? "";
  let method = "GET";
  let url = text;
  if (METHODS.includes(word.toUpperCase())) {
    method = word.toUpperCase();
    url = text.slice(word.length).trim();
  }
  const headers = [];
  let body = "";
  for (; i < lines.length; i++) {
    const line = lines[i];
    if (is_blank(line)) {
      body = lines
        .slice(i + 1)
        .join("\n")
        .trimEnd();
      break;
    }
    if (is_comment(line)) continue;
    const colon = line.indexOf(":");
    if (colon > 0) headers.push([line.slice(0, colon).trim(), line.slice(colon + 1).trim()]);
  }
  return { name, method, url, headers, body };
}

export function parse_file_variables(text) {
  const vars = new Map();
  for (const line of split_lines(text)) {
    const match = FILE_VARIABLE.exec(line.trim());
    if (match) vars.set(match[1], match[2].trim());
  }
  return vars;
}

// Maps and plain objects alike, own members only.
const has = (table, key) => (table instanceof Map ? table.has(key) : table != null && Object.hasOwn(table, key));
const get = (table, key) => (table instanceof Map ? table.get(key) : table[key]);

export async function substitute_variables(text, context, depth = 0) {
  if (depth > MAX_DEPTH) throw new Error("variables nested too deeply");
  const names = [...new Set(Array.from(String(text).matchAll(VARIABLE), (m) => m[1]))];
  const values = new Map();
  for (const name of names) {
    const { value, nested } = await resolve_variable(name, context);
    values.set(name, nested ? await substitute_variables(value, context, depth + 1) : value);
  }
  return String(text).replace(VARIABLE, (_, name) => values.get(name));
}

// The value and whether it is itself substituted (file and environment
// values may use variables; nothing else is read as a template).
export async function resolve_variable(name, context) {
  if (name.startsWith("$")) {
    const keyword = name.split(/\s+/)[0];
    if (keyword === "$dotenv" || keyword === "$processEnv") context.secrets.add(name);
    return { value: await system_variable(name, context), nested: false };
  }
  if (has(context.fileVars, name)) return { value: String(get(context.fileVars, name)), nested: true };
  if (has(context.envVars, name)) {
    context.secrets.add(name);
    return { value: String(get(context.envVars, name)), nested: true };
  }
  const reference = /^(.+?)\.response\.(body|headers)(?:\.([\s\S]*))?$/.exec(name);
  if (reference) {
    const value = response_reference(reference[1], reference[2], reference[3], context.responses);
    context.secrets.add(name);
    return { value, nested: false };
  }
  throw new Error(`unresolved variable {{${name}}}`);
}

function response_reference(request, part, rest, responses) {
  if (!has(responses, request)) throw new Error(`no response yet for request ${request}: send it first`);
  const response = get(responses, request);
  if (part === "headers") {
    const wanted = (rest ?? "*").toLowerCase();
    const header = response.headers.find(([name]) => name.toLowerCase() === wanted);
    if (!header) throw new Error(`header ${rest ?? "*"} not found in ${request}`);
    return header[1];
  }
  if (rest === undefined) return response.body;
  try {
    return json_path_value(parse_json(response.body), rest);
  } catch (error) {
    throw new Error(`${request}: ${error.message}`);
  }
}

// System variables

const now_of = (context) => (context.now ? context.now() : new Date());

function number_argument(text) {
  const value = Number(text);
  if (text === "" || !Number.isFinite(value)) throw new Error(`not a number: ${text}`);
  return value;
}

export function apply_offset(date, offset, unit) {
  const at = new Date(date.getTime());
  if (offset === undefined) return at;
  const n = number_argument(offset);
  const calendar = { y: [12, "month"], Q: [3, "month"], M: [1, "month"], w: [7, "day"], d: [1, "day"] }[unit];
  if (calendar) {
    const [times, kind] = calendar;
    if (kind === "month") at.setMonth(at.getMonth() + n * times);
    else at.setDate(at.getDate() + n * times);
    return at;
  }
  const ms = { h: 3_600_000, m: 60_000, ms: 1 }[unit] ?? 1000;
  return new Date(at.getTime() + n * ms);
}

const pad = (n, width = 2) => String(Math.trunc(Math.abs(n))).padStart(width, "0");

export function local_iso(date) {
  const offset = -date.getTimezoneOffset();
  const zone = `${offset < 0 ? "-" : "+"}${pad(offset / 60)}:${pad(offset % 60)}`;
  return (
    `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}` +
    `T${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}.${pad(date.getMilliseconds(), 3)}${zone}`
  );
}

async function system_variable(name, context) {
  const [keyword, ...args] = name.split(/\s+/);
  const now = now_of(context);
  switch (keyword) {
    case "$guid":
      return context.uuid ? context.uuid() : crypto.randomUUID();
    case "$timestamp":
      return String(Math.floor(apply_offset(now, args[0], args[1]).getTime() / 1000));
    case "$randomInt": {
      const min = args[0] === undefined ? 0 : number_argument(args[0]);
      const max = args[1] === undefined ? 1000 : number_argument(args[1]);
      const random = context.random ? context.random() : Math.random();
      return String(min + Math.floor(random * (max - min)));
    }
    case "$datetime":
    case "$localDatetime": {
      const at = apply_offset(now, args[1], args[2]);
      if (args[0] === "rfc1123") return at.toUTCString();
      return keyword === "$datetime" ? at.toISOString() : local_iso(at);
    }
    case "$processEnv":
      if (!args[0]) throw new Error("$processEnv needs a variable name");
      return context.processEnv(args[0]);
    case "$dotenv":
      if (!args[0]) throw new Error("$dotenv needs a variable name");
      return context.dotenv(args[0]);
    default:
      throw new Error(`unknown system variable ${keyword}`);
  }
}

// JSON with numbers kept as written

export class JsonNumber {
  constructor(text) {
    this.text = text;
  }
}

const JSON_STRING = /"(?:[^"\\\u0000-\u001f]|\\(?:["\\/bfnrt]|u[0-9a-fA-F]{4}))*"/y;
const JSON_NUMBER = /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/y;
const JSON_SPACE = /[ \t\n\r]*/y;

// What JSON.parse accepts, with objects as Maps (members in the text's
// order, a repeated name keeping its first place and its last value) and
// numbers as JsonNumber.
export function parse_json(text) {
  let at = 0;
  const fail = () => {
    throw new SyntaxError(at < text.length ? `unexpected character at position ${at}` : "unexpected end of JSON");
  };
  const space = () => {
    JSON_SPACE.lastIndex = at;
    JSON_SPACE.exec(text);
    at = JSON_SPACE.lastIndex;
  };
  const token = (pattern) => {
    pattern.lastIndex = at;
    const match = pattern.exec(text);
    if (!match) fail();
    at = pattern.lastIndex;
    return match[0];
  };
  const value = () => {
    space();
    const c = text[at];
    if (c === "{") {
      at++;
      const members = new Map();
      space();
      if (text[at] === "}") {
        at++;
        return members;
      }
      for (;;) {
        space();
        const key = JSON.parse(token(JSON_STRING));
        space();
        if (text[at++] !== ":") (at--, fail());
        members.set(key, value());
        space();
        const next = text[at++];
        if (next === "}") return members;
        if (next !== ",") (at--, fail());
      }
    }
    if (c === "[") {
      at++;
      const items = [];
      space();
      if (text[at] === "]") {
        at++;
        return items;
      }
      for (;;) {
        items.push(value());
        space();
        const next = text[at++];
        if (next === "]") return items;
        if (next !== ",") (at--, fail());
      }
    }
    if (c === '"') return JSON.parse(token(JSON_STRING));
    for (const [word, result] of [
      ["true", true],
      ["false", false],
      ["null", null],
    ]) {
      if (text.startsWith(word, at)) {
        at += word.length;
        return result;
      }
    }
    return new JsonNumber(token(JSON_NUMBER));
  };
  const result = value();
  space();
  if (at !== text.length) fail();
  return result;
}

// JSON.stringify's text for values of parse_json (and plain ones).
export function json_text(value, indent = "", step = "") {
  if (value instanceof JsonNumber) return value.text;
  const inner = indent + step;
  const open = (items, [left, right]) => {
    if (items.length === 0) return left + right;
    if (!step) return left + items.join(",") + right;
    return `${left}\n${inner}${items.join(`,\n${inner}`)}\n${indent}${right}`;
  };
  if (Array.isArray(value)) return open(value.map((v) => json_text(v ?? null, inner, step)), "[]");
  const colon = step ? ": " : ":";
  if (value instanceof Map)
    return open(
      Array.from(value, ([k, v]) => JSON.stringify(k) + colon + json_text(v, inner, step)),
      "{}",
    );
  if (value !== null && typeof value === "object")
    return open(
      Object.entries(value).map(([k, v]) => JSON.stringify(k) + colon + json_text(v, inner, step)),
      "{}",
    );
  return JSON.stringify(value) ?? "null";
}

function member(value, key) {
  if (value instanceof Map) return value.get(key);
  if (Array.isArray(value)) return /^\d+$/.test(key) ? value[Number(key)] : undefined;
  return Object.hasOwn(value, key) ? value[key] : undefined;
}

export function json_path_value(value, path) {
  const rest = path.startsWith("$.") ? path.slice(2) : path.startsWith("$") ? path.slice(1) : path;
  const missing = () => new Error(`path ${path} not found`);
  let current = value;
  for (const [, index, name] of rest.matchAll(/\[(\d+)\]|([^.[\]]+)/g)) {
    if (current === null || typeof current !== "object" || current instanceof JsonNumber) throw missing();
    current = member(current, index ?? name);
  }
  if (current === undefined) throw missing();
  return typeof current === "string" ? current : json_text(current);
}

export async function resolve_request(request, context) {
  const headers = [];
  for (const [name, value] of request.headers) {
    let resolved = await substitute_variables(value, context);
    const resolved_name = await substitute_variables(name, context);
    if (name.toLowerCase() === "authorization") resolved = encode_basic_auth(resolved);
    headers.push([resolved_name, resolved]);
  }
  const url = await substitute_variables(request.url, context);
  const body = await substitute_variables(request.body, context);
  return { ...request, url, headers, body };
}

// "Basic user password" (or "user:password") goes out as the standard
// Base64 of the UTF-8 bytes; an already encoded credential stays.
export function encode_basic_auth(value) {
  const match = /^basic\s+([\s\S]+)$/i.exec(value);
  if (!match || !/[:\s]/.test(match[1])) return value;
  const bytes = new TextEncoder().encode(match[1].replace(/\s+/, ":"));
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return `Basic ${btoa(binary)}`;
}

// Editor pieces

const is_http_node = (node) =>
  node?.type?.name === "code_block" && String(node.attrs.language ?? "").toLowerCase() === "http";

// Takes the editor view or its state.
export function in_http_block(view_or_state) {
  const state = view_or_state?.state ?? view_or_state;
  return is_http_node(state?.selection?.$from?.parent);
}

export function http_blocks_text(view) {
  const texts = [];
  view.state.doc.descendants((node) => {
    if (is_http_node(node)) texts.push(node.textContent);
    return !node.isTextblock;
  });
  return texts.join("\n");
}

class SendButton extends WidgetType {
  constructor(start, request_line, send) {
    super();
    this.start = start;
    this.request_line = request_line;
    this.send = send;
  }

  eq(other) {
    return other.start === this.start && other.request_line === this.request_line;
  }

  toDOM(view) {
    const button = document.createElement("button");
    button.type = "button";
    button.className = "http-send";
    button.textContent = "Send request";
    button.addEventListener("mousedown", (event) => event.preventDefault());
    button.addEventListener("click", (event) => {
      event.preventDefault();
      const line = view.state.doc.line(this.request_line + 1);
      // The block's editor forwards its cursor to the document only while it
      // has the focus, and the send reads the document's cursor.
      view.focus();
      view.dispatch({ selection: { anchor: line.from } });
      setTimeout(() => this.send(), 0);
    });
    return button;
  }

  ignoreEvent() {
    return true;
  }
}

const is_http_language = (state) => state.facet(language)?.name === "http";

function send_buttons(state, send) {
  const builder = new RangeSetBuilder();
  if (!is_http_language(state)) return builder.finish();
  for (const { start, request_line } of list_requests(state.doc.toString())) {
    const from = state.doc.line(start + 1).from;
    builder.add(from, from, Decoration.widget({ widget: new SendButton(start, request_line, send), side: -1, block: true }));
  }
  return builder.finish();
}

// Block widgets change the layout, so they come from a state field: a
// plugin's decorations may not.
export function send_request_buttons(send) {
  return StateField.define({
    create: (state) => send_buttons(state, send),
    update(buttons, tr) {
      if (tr.docChanged || tr.startState.facet(language) !== tr.state.facet(language))
        return send_buttons(tr.state, send);
      return buttons;
    },
    provide: (field) => EditorView.decorations.from(field),
  });
}
