import { readFileSync } from "node:fs";
import { join } from "node:path";
import { beforeEach, describe, expect, it, vi } from "vitest";

const shell = vi.hoisted(() => ({
  invoke: vi.fn(),
  ask: vi.fn(),
  show_toast: vi.fn(),
  show_error: vi.fn(),
  prefs: new Map(),
}));
vi.mock("../shell/services.js", () => ({
  invoke: shell.invoke,
  ask: shell.ask,
  show_toast: shell.show_toast,
  show_error: shell.show_error,
  read_pref: (key) => shell.prefs.get(key) ?? "",
  write_pref: (key, value) => shell.prefs.set(key, value),
}));
const bounds = vi.hoisted(() => vi.fn());
vi.mock("./browser.js", () => ({ update_browser_bounds: bounds }));

const http = await import("./http.js");

const PANEL = /<section id="http-panel"[\s\S]*?<\/section>/.exec(
  readFileSync(join(import.meta.dirname, "../../index.html"), "utf8"),
)[0];
const $ = (id) => document.getElementById(id);

// A ProseMirror view as far as the runner reads it: the cursor in one
// code block of `blocks`.
function view_in(blocks, at = 0, offset = 0) {
  const nodes = blocks.map(([language, text]) => ({ type: { name: "code_block" }, attrs: { language }, textContent: text, isTextblock: true }));
  return {
    state: {
      selection: { $from: { parent: nodes[at], parentOffset: offset } },
      doc: { descendants: (f) => nodes.forEach((n) => f(n)) },
    },
  };
}

const response = (extra = {}) => ({
  status: 200,
  statusText: "OK",
  headers: [["content-type", "text/plain"]],
  body: "hello",
  binary: false,
  truncated: false,
  size: 5,
  millis: 12,
  ...extra,
});

// Native answers by command; http_send answers `next_response`.
let next_response;
let env_text;
beforeEach(async () => {
  document.body.innerHTML = PANEL + '<div id="toast" hidden></div>';
  http.reset_http_state_for_testing();
  shell.prefs.clear();
  vi.clearAllMocks();
  next_response = response();
  env_text = "{}";
  shell.ask.mockResolvedValue(true);
  shell.invoke.mockImplementation(async (name, args) => {
    if (name === "http_send") return typeof next_response === "function" ? next_response(args) : next_response;
    if (name === "http_env") return env_text;
    if (name === "clipboard_set") return null;
    throw `unexpected ${name}`;
  });
  await http.init_http_panel();
});

const send = (text, offset = 0) => http.run_http_send(view_in([["http", text]], 0, offset));
const sent = () => shell.invoke.mock.calls.filter(([name]) => name === "http_send").map(([, args]) => args.request);

describe("sending", () => {
  it("refuses outside an http block", async () => {
    await http.run_http_send(view_in([["js", "x"]]));
    expect(shell.show_toast).toHaveBeenCalledWith("Put the cursor in an http code block", "error");
    expect(sent()).toEqual([]);
  });

  it("sends the request under the cursor with file variables of every block", async () => {
    const view = view_in(
      [
        ["HTTP", "@base = http://h:8080"],
        ["http", "GET {{base}}/one\n\n###\nPOST {{base}}/two\nX-A: 1\n\n{\"a\":1}"],
      ],
      1,
      30,
    );
    await http.run_http_send(view);
    expect(sent()).toEqual([{ method: "POST", url: "http://h:8080/two", headers: [["X-A", "1"]], body: '{"a":1}' }]);
    await http.run_http_send(view_in([["http", "GET http://h:8080/one"]]));
    expect(sent()[1].body).toBeNull();
  });

  it("fails with a message when the section holds no request, without opening the panel", async () => {
    await send("# just a note");
    expect(shell.show_error).toHaveBeenCalledWith("no request at the cursor");
    expect($("http-summary").textContent).toBe("Request failed");
    expect($("http-summary").className).toBe("http-bad");
    expect($("http-panel").hidden).toBe(true);
  });

  it("shows the method and address while out, and native failures after", async () => {
    let release;
    next_response = () => new Promise((_, reject) => (release = reject));
    const done = send("GET http://h/slow");
    await vi.waitFor(() => expect(release).toBeDefined());
    expect($("http-panel").hidden).toBe(false);
    expect(bounds).toHaveBeenCalled();
    expect($("http-summary").textContent).toBe("GET http://h/slow ...");
    expect($("http-spinner").hidden).toBe(false);
    release("operation timed out for url (http://h/slow): x");
    await done;
    expect($("http-spinner").hidden).toBe(true);
    expect($("http-summary").textContent).toBe("Request failed");
    expect(shell.show_error).toHaveBeenCalledWith("operation timed out for url (http://h/slow): x");
  });

  it("passes the document's folder to .env look-ups", async () => {
    http.set_document_path_getter(() => "/notes/api/doc.md");
    const view = view_in([["http", "GET http://h/{{$dotenv VELMO_A}}"]]);
    shell.invoke.mockImplementation(async (name, args) => (name === "http_dotenv" ? `${args.folder}|${args.name}` : next_response));
    await http.run_http_send(view);
    expect(sent()[0].url).toBe("http://h//notes/api|VELMO_A");
    expect(http.document_folder(null)).toBe("");
    expect(http.document_folder("C:\\docs\\a.md")).toBe("C:\\docs");
  });

  it("keeps the numbers of a JSON response when a later request uses them", async () => {
    next_response = response({ body: '{"id":12345678901234567890,"x":1.50}', headers: [["content-type", "application/json"]] });
    await send("# @name login\nGET http://h/login");
    expect($("http-output").textContent).toBe('{\n  "id": 12345678901234567890,\n  "x": 1.50\n}');
    await send("GET http://h/item/{{login.response.body.$.id}}?x={{login.response.body.$.x}}");
    expect(sent()[1].url).toBe("http://h/item/12345678901234567890?x=1.50");
  });
});

describe("confirmation", () => {
  const question = () => shell.ask.mock.calls.at(-1)?.[0];

  it("asks once per host, and again for secrets", async () => {
    http.reset_http_state_for_testing();
    env_text = '{"$shared": {"key": "k"}}';
    await http.init_http_panel();
    await send("GET http://h:8080/a");
    expect(question()).toBe("Host: h:8080\n\nGET http://h:8080/a");
    expect(shell.ask).toHaveBeenCalledWith(question(), { kind: "warning", okLabel: "Send", cancelLabel: "Cancel" });
    await send("GET http://h:8080/b");
    expect(shell.ask).toHaveBeenCalledTimes(1);
    await send("GET http://h:8080/c?k={{key}}");
    expect(shell.ask).toHaveBeenCalledTimes(2);
    expect(question()).toBe("Host: h:8080\n\nGET http://h:8080/c?k=k\n\nIt sends values of: key");
    await send("GET http://h:8080/d?k={{key}}");
    await send("GET http://h:8080/e");
    expect(shell.ask).toHaveBeenCalledTimes(2);
    await send("GET http://h:9090/e");
    expect(shell.ask).toHaveBeenCalledTimes(3);
  });

  it("keys approvals by scheme as well", async () => {
    env_text = '{"$shared": {"key": "k"}}';
    await http.init_http_panel();
    await send("GET https://h/a?k={{key}}");
    expect(question()).toBe("Host: h\n\nGET https://h/a?k=k\n\nIt sends values of: key");
    await send("GET https://h:443/b");
    expect(shell.ask).toHaveBeenCalledTimes(1);
    await send("GET http://h/a?k={{key}}");
    expect(shell.ask).toHaveBeenCalledTimes(2);
    await send("GET http://h/plain");
    expect(shell.ask).toHaveBeenCalledTimes(2); // approved with the secrets just now
    expect(await http.confirm_request_host("GET", "http://h2/", [])).toBe(true);
    expect(shell.ask).toHaveBeenCalledTimes(3);
  });

  it.each([
    ["http://u:p@h/", "Host: h\n\nGET http://u:p@h/\n\nWarning: the address contains a user name or password before the host."],
    [`http://h/${"a".repeat(400)}`, `Host: h\n\nGET ${`http://h/${"a".repeat(400)}`.slice(0, 300)}...`],
  ])("words the question for %s", async (address, expected) => {
    await http.confirm_request_host("GET", address, []);
    expect(question()).toBe(expected);
  });

  it("removes control characters from what it quotes", async () => {
    await http.confirm_request_host("GE\u0007T", "http://h/", ["a\u0085b"]);
    expect(question()).toBe("Host: h\n\nGET http://h/\n\nIt sends values of: ab");
  });

  it("leaves the panel alone when refused", async () => {
    shell.ask.mockResolvedValue(false);
    await send("GET http://h/a");
    expect(sent()).toEqual([]);
    expect($("http-panel").hidden).toBe(true);
    expect($("http-summary").textContent).toBe("No request sent yet");
    expect(shell.show_error).not.toHaveBeenCalled();
    await expect(http.confirm_request_host("GET", "not a url", [])).rejects.toThrow();
  });
});

describe("panel", () => {
  it.each([
    [response({ size: 1536 }), "200 OK · 12 ms · 1.5 KB", "http-ok"],
    [response({ size: 1023 }), "200 OK · 12 ms · 1023 B", "http-ok"],
    [response({ size: 1048576, truncated: true }), "200 OK · 12 ms · 1024.0 KB (truncated)", "http-ok"],
    [response({ status: 400, statusText: "Bad Request" }), "400 Bad Request · 12 ms · 5 B", "http-bad"],
    [response({ status: 399, statusText: "" }), "399  · 12 ms · 5 B", "http-ok"],
  ])("summarises %#", async (answer, summary, kind) => {
    next_response = answer;
    await send("GET http://h/");
    expect($("http-summary").textContent).toBe(summary);
    expect($("http-summary").className).toBe(kind);
  });

  it.each([
    [{ headers: [["Content-Type", "application/json"]], body: '{"a":[1,{}],"b":"c"}' }, '{\n  "a": [\n    1,\n    {}\n  ],\n  "b": "c"\n}'],
    [{ headers: [["content-type", "application/json"]], body: "{not json" }, "{not json"],
    [{ headers: [], body: '  [1,"2"]' }, '[\n  1,\n  "2"\n]'],
    [{ headers: [["content-type", "text/plain"]], body: '{"a":1}' }, '{\n  "a": 1\n}'],
    [{ headers: [["content-type", "text/plain"]], body: "plain {x}" }, "plain {x}"],
    [{ binary: true, body: "", size: 2048 }, "(binary content, 2048 bytes)"],
  ])("shows the body %#", (fields, text) => {
    expect(http.response_body_text(response(fields))).toBe(text);
  });

  it("keeps ten responses, newest first, and shows a chosen one", async () => {
    for (let i = 0; i < 11; i++) {
      next_response = response({ status: 200 + i });
      await send(`GET http://h/${i}`);
    }
    const options = [...$("http-history").options].map((o) => o.textContent);
    expect(options).toHaveLength(10);
    expect(options[0]).toBe("210 GET http://h/10");
    expect(options[9]).toBe("201 GET http://h/1");
    $("http-history").value = "9";
    $("http-history").dispatchEvent(new Event("change"));
    expect($("http-summary").textContent.startsWith("201 OK")).toBe(true);
  });

  it("switches tabs, copies, and closes", async () => {
    next_response = response({ headers: [["content-type", "text/plain"], ["x-a", "1"]] });
    await send("GET http://h/");
    document.querySelector('[data-http-tab="headers"]').click();
    expect($("http-output").textContent).toBe("content-type: text/plain\nx-a: 1");
    expect(document.querySelector('[data-http-tab="headers"]').classList.contains("active")).toBe(true);
    expect(document.querySelector('[data-http-tab="body"]').classList.contains("active")).toBe(false);
    $("http-copy").click();
    expect(shell.invoke).toHaveBeenCalledWith("clipboard_set", { text: "content-type: text/plain\nx-a: 1" });
    bounds.mockClear();
    $("http-close").click();
    expect($("http-panel").hidden).toBe(true);
    expect(bounds).toHaveBeenCalledTimes(1);
  });

  it("copies nothing from an empty output and toasts a failed copy", async () => {
    $("http-copy").click();
    expect(shell.invoke).not.toHaveBeenCalledWith("clipboard_set", expect.anything());
    await send("GET http://h/");
    shell.invoke.mockRejectedValueOnce("no clipboard");
    $("http-copy").click();
    await vi.waitFor(() => expect(shell.show_error).toHaveBeenCalledWith("no clipboard"));
  });
});

describe("environments", () => {
  const names = () => [...$("http-env").options].map((o) => [o.value, o.textContent]);

  it("lists environments, lets the chosen one win over $shared, and stores the choice", async () => {
    env_text = '{"$shared": {"host": "shared.example", "a": "1"}, "dev": {"host": "dev.example"}, "prod": {}}';
    await http.open_http_panel();
    expect(names()).toEqual([["", "No environment"], ["dev", "dev"], ["prod", "prod"]]);
    expect(Object.fromEntries(http.environment_variables())).toEqual({ host: "shared.example", a: "1" });
    $("http-env").value = "dev";
    $("http-env").dispatchEvent(new Event("change"));
    expect(shell.prefs.get("httpEnv")).toBe("dev");
    expect(Object.fromEntries(http.environment_variables())).toEqual({ host: "dev.example", a: "1" });
    await http.open_http_panel();
    expect($("http-env").value).toBe("dev");
    env_text = '{"prod": {}}';
    await http.open_http_panel();
    expect($("http-env").value).toBe("");
    expect(Object.fromEntries(http.environment_variables())).toEqual({});
  });

  it.each([
    ["not json", true],
    ["[1]", false],
    ["null", false],
  ])("takes %j as no environments", async (text, toast) => {
    env_text = text;
    await http.open_http_panel();
    expect(names()).toEqual([["", "No environment"]]);
    if (toast) expect(shell.show_toast.mock.calls.at(-1)[0]).toMatch(/^http-env\.json: /);
    else expect(shell.show_toast).not.toHaveBeenCalled();
  });

  it("toasts the command's failure", async () => {
    shell.invoke.mockRejectedValueOnce("/c/http-env.json: invalid UTF-8 text");
    await http.open_http_panel();
    expect(shell.show_toast).toHaveBeenCalledWith("http-env.json: /c/http-env.json: invalid UTF-8 text", "error");
  });
});
