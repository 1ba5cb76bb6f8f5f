// Local calendar terms are tested where a day is 23 hours long.
process.env.TZ = "Europe/Rome";

import { StreamLanguage } from "@codemirror/language";
import { http } from "@codemirror/legacy-modes/mode/http";
import { Compartment, EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { describe, expect, it, vi } from "vitest";
import {
  encode_basic_auth,
  json_path_value,
  list_requests,
  parse_file_variables,
  parse_json,
  request_at_line,
  resolve_request,
  send_request_buttons,
  substitute_variables,
} from "./http_blocks.js";

const TWO = "GET http://a/one\n\n###\n# @name second\nPOST http://a/two\nX: 1\n\nbody\n###\n";

describe("request sections", () => {
  it.each([
    [0, "http://a/one"],
    [1, "http://a/one"],
    [2, "http://a/one"], // the "###" closes the request above
    [3, "http://a/two"],
    [7, "http://a/two"],
  ])("line %i selects %s", (line, url) => {
    expect(request_at_line(TWO, line).url).toBe(url);
  });

  it("lists requests with their section and request lines, not comment-only sections", () => {
    expect(list_requests(TWO)).toEqual([
      { start: 0, request_line: 0 },
      { start: 3, request_line: 4 },
    ]);
    expect(list_requests("# only a note\n@host = x\n\n###\n// still nothing")).toEqual([]);
    expect(request_at_line("# note\n@a=1", 0)).toBeNull();
  });

  it.each([
    ["http://h/x", { method: "GET", url: "http://h/x", headers: [], body: "" }],
    ["post http://h/x HTTP/1.1", { method: "POST", url: "http://h/x" }],
    ["GET http://h/x\n  ?a=1\n  &b=2\nAccept: a", { url: "http://h/x?a=1&b=2", headers: [["Accept", "a"]] }],
    [
      "GET http://h\nA: 1\nno colon here\n# skipped\n:bad\nB : two : parts\n\n# kept\nline\n\n",
      { headers: [["A", "1"], ["B", "two : parts"]], body: "# kept\nline" },
    ],
    ["GET http://h\nA: 1\nB: 2", { headers: [["A", "1"], ["B", "2"]], body: "" }],
    ["// @name first\n# @name login \nGET http://h", { name: "login" }],
    ["GET http://h\r\nA: 1\r\n\r\nbody\r\n", { headers: [["A", "1"]], body: "body" }],
  ])("parses %j", (text, expected) => {
    expect(request_at_line(text, 0)).toMatchObject(expected);
  });
});

const context = (extra = {}) => ({
  fileVars: new Map(),
  envVars: new Map(),
  responses: new Map(),
  secrets: new Set(),
  processEnv: async (name) => `process ${name}`,
  dotenv: async (name) => `dotenv ${name}`,
  now: () => new Date(2026, 11, 14, 13, 0, 0), // 12:00 UTC
  random: () => 0.999,
  uuid: vi.fn(() => "u-1"),
  ...extra,
});

describe("variables", () => {
  it("sees file variables of every block, before the environment", async () => {
    const ctx = context({
      fileVars: parse_file_variables("GET x\n@host = example.org\n\n@path=/p\nbody\n@user = {{name}}"),
      envVars: new Map([["host", "env.example"], ["name", "zoë"]]),
    });
    expect(await substitute_variables("{{host}}{{ path }} {{user}}", ctx)).toBe("example.org/p zoë");
    expect([...ctx.secrets]).toEqual(["name"]);
  });

  it("stops self-reference and reports unknown names", async () => {
    const ctx = context({ fileVars: parse_file_variables("@a = x{{a}}") });
    await expect(substitute_variables("{{a}}", ctx)).rejects.toThrow("variables nested too deeply");
    await expect(substitute_variables("{{nope}}", context())).rejects.toThrow("unresolved variable {{nope}}");
  });

  it("resolves each name once per text", async () => {
    const ctx = context();
    expect(await substitute_variables("{{$guid}} {{ $guid }}", ctx)).toBe("u-1 u-1");
    expect(ctx.uuid).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["{{$timestamp -1 d}}", String(new Date(2026, 2, 28, 12).getTime() / 1000), new Date(2026, 2, 29, 12)],
    ["{{$timestamp}}", String(Date.UTC(2026, 11, 14, 12) / 1000)],
    ["{{$timestamp 90 m}}", String(Date.UTC(2026, 11, 14, 13, 30) / 1000)],
    ["{{$randomInt 5 6}}", "5"],
    ["{{$randomInt}}", "999"],
    ["{{$datetime rfc1123}}", "Mon, 14 Dec 2026 12:00:00 GMT"],
    ["{{$datetime iso8601 1 y}}", "2027-12-14T12:00:00.000Z"],
    ["{{$localDatetime}}", "2026-12-14T13:00:00.000+01:00"],
    ["{{$localDatetime x 1 Q}}", "2027-03-14T13:00:00.000+01:00"],
    ["{{$processEnv VELMO_A}}", "process VELMO_A"],
    ["{{$dotenv VELMO_B}}", "dotenv VELMO_B"],
  ])("%s", async (text, expected, now) => {
    expect(await substitute_variables(text, context(now ? { now: () => now } : {}))).toBe(expected);
  });

  it("checks the day offset is 23 hours across the clock change", async () => {
    const now = new Date(2026, 2, 29, 12);
    const value = await substitute_variables("{{$timestamp -1 d}}", context({ now: () => now }));
    expect(now.getTime() / 1000 - Number(value)).toBe(23 * 3600);
  });

  it.each([
    ["{{$foo}}", "unknown system variable $foo"],
    ["{{$dotenv}}", "$dotenv needs a variable name"],
    ["{{$processEnv}}", "$processEnv needs a variable name"],
    ["{{login.response.body.$.token}}", "no response yet for request login: send it first"],
  ])("%s fails", async (text, message) => {
    await expect(substitute_variables(text, context())).rejects.toThrow(message);
  });

  it("reads earlier responses and counts them as secrets", async () => {
    const responses = new Map([
      ["login", { headers: [["X-Id", "7"]], body: '{"token":"t-1","id":12345678901234567890,"x":1.50,"o":{"n":1.0}}' }],
      ["my.api", { headers: [], body: "plain" }],
    ]);
    const ctx = context({ responses });
    const text =
      "{{login.response.body.$.token}} {{login.response.headers.x-id}} {{login.response.body.id}} " +
      "{{login.response.body.$.x}} {{login.response.body.o}} {{my.api.response.body}}";
    expect(await substitute_variables(text, ctx)).toBe('t-1 7 12345678901234567890 1.50 {"n":1.0} plain');
    expect(ctx.secrets.has("login.response.body.$.token")).toBe(true);
    await expect(substitute_variables("{{login.response.headers.x}}", ctx)).rejects.toThrow("header x not found in login");
    await expect(substitute_variables("{{login.response.headers}}", ctx)).rejects.toThrow("header * not found in login");
    await expect(substitute_variables("{{my.api.response.body.$.a}}", ctx)).rejects.toThrow(/^my.api: /);
  });

  it("collects every kind of secret", async () => {
    const ctx = context({
      envVars: new Map([["key", "k"]]),
      responses: new Map([["r", { headers: [], body: "b" }]]),
    });
    await substitute_variables("{{key}}{{r.response.body}}{{$dotenv VELMO_A}}{{$processEnv VELMO_B}}{{$guid}}", ctx);
    expect([...ctx.secrets]).toEqual(["key", "r.response.body", "$dotenv VELMO_A", "$processEnv VELMO_B"]);
  });

  it("resolves a request: headers, basic authorization, address and body", async () => {
    const ctx = context({ fileVars: new Map([["u", "zoë pw"], ["h", "X-Name"], ["base", "http://h"]]) });
    const request = {
      name: "r",
      method: "POST",
      url: "{{base}}/x",
      headers: [["{{h}}", "v"], ["Authorization", "Basic {{u}}"]],
      body: "{{u}}",
    };
    expect(await resolve_request(request, ctx)).toEqual({
      name: "r",
      method: "POST",
      url: "http://h/x",
      headers: [["X-Name", "v"], ["Authorization", encode_basic_auth("Basic zoë pw")]],
      body: "zoë pw",
    });
  });
});

describe("json_path_value", () => {
  const value = parse_json('{"a":[{"b":null}],"s":"t"}');
  it.each([
    ["$.a[0].b", "null"],
    ["$.s", "t"],
    ["s", "t"],
    ["$a[0]", '{"b":null}'],
  ])("%s gives %s", (path, expected) => {
    expect(json_path_value(value, path)).toBe(expected);
  });
  it.each(["a.x", "$.a[3]", "$.s.x", "$.a.length", "$.constructor"])("%s is not found", (path) => {
    expect(() => json_path_value(value, path)).toThrow(`path ${path} not found`);
  });
});

describe("parse_json", () => {
  it.each(['{"a":1}', "[1, 2.5e3, -0, true, false, null]", ' "\\u00e9\\n" ', '{"a":{"a":[]}, "a":2}', "{}", "[]"])(
    "reads %s as JSON.parse does",
    (text) => {
      const mine = parse_json(text);
      const plain = (v) =>
        v instanceof Map ? Object.fromEntries([...v].map(([k, x]) => [k, plain(x)])) : Array.isArray(v) ? v.map(plain) : v?.text !== undefined ? Number(v.text) : v;
      expect(plain(mine)).toEqual(JSON.parse(text));
    },
  );
  it.each(["", "{", "[1,]", "{'a':1}", "01", "1.", '"a\tb"', "[1] x", "NaN", '{"a" 1}', "tru"])("refuses %j", (text) => {
    expect(() => JSON.parse(text)).toThrow();
    expect(() => parse_json(text)).toThrow();
  });
});

describe("encode_basic_auth", () => {
  const utf8_base64 = (text) => btoa(String.fromCharCode(...new TextEncoder().encode(text)));
  it.each([
    ["Basic zoë pw", `Basic ${utf8_base64("zoë:pw")}`],
    ["BASIC user:pw", `Basic ${utf8_base64("user:pw")}`],
    ["basic dXNlcjpwdw==", "basic dXNlcjpwdw=="],
    ["Bearer x y", "Bearer x y"],
  ])("%s", (value, expected) => {
    expect(encode_basic_auth(value)).toBe(expected);
  });
});

describe("send_request_buttons", () => {
  const editor = (doc, with_language = true) =>
    new EditorView({
      state: EditorState.create({
        doc,
        extensions: [with_language ? StreamLanguage.define(http) : [], send_request_buttons(send)],
      }),
      parent: document.body,
    });
  const send = vi.fn();

  it("puts one button above each request of an http block", () => {
    const view = editor(TWO);
    const buttons = view.dom.querySelectorAll("button.http-send");
    expect([...buttons].map((b) => b.textContent)).toEqual(["Send request", "Send request"]);
    view.destroy();
    const plain = editor(TWO, false);
    expect(plain.dom.querySelectorAll("button.http-send")).toHaveLength(0);
    plain.destroy();
  });

  it("moves the cursor to the request line, then sends", async () => {
    vi.useFakeTimers();
    const view = editor(TWO);
    const second = view.dom.querySelectorAll("button.http-send")[1];
    const down = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    second.dispatchEvent(down);
    expect(down.defaultPrevented).toBe(true);
    second.click();
    expect(view.state.selection.main.head).toBe(view.state.doc.line(5).from);
    expect(send).not.toHaveBeenCalled();
    vi.runAllTimers();
    expect(send).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
    view.destroy();
  });

  it("follows the block's language as it loads or changes", () => {
    const language = new Compartment();
    const view = new EditorView({
      state: EditorState.create({ doc: TWO, extensions: [language.of([]), send_request_buttons(send)] }),
      parent: document.body,
    });
    expect(view.dom.querySelectorAll("button.http-send")).toHaveLength(0);
    view.dispatch({ effects: language.reconfigure(StreamLanguage.define(http)) });
    expect(view.dom.querySelectorAll("button.http-send")).toHaveLength(2);
    view.destroy();
  });

  it("keeps a button whose request did not move, and follows the text", () => {
    const view = editor(TWO);
    const first = view.dom.querySelector("button.http-send");
    view.dispatch({ changes: { from: view.state.doc.length, insert: "###\nGET http://a/three\n" } });
    expect(view.dom.querySelector("button.http-send")).toBe(first);
    expect(view.dom.querySelectorAll("button.http-send")).toHaveLength(3);
    view.destroy();
  });
});
