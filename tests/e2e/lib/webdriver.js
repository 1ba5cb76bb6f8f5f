// A small W3C WebDriver client over fetch: what the end-to-end tests need.
import http from "node:http";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? status}: ${value?.message ?? ""}`);
    this.status = status;
    this.value = value;
  }
}

// Without a time limit of its own: for a script that keeps the page busy
// longer than fetch waits for an answer's headers (five minutes).
function patient_request(url, method, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? undefined : Buffer.from(JSON.stringify(body), "utf8");
    const headers = data ? { "Content-Type": "application/json; charset=utf-8", "Content-Length": data.length } : {};
    const req = http.request(url, { method, headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ ok: response.statusCode < 300, status: response.statusCode, text: Buffer.concat(chunks).toString("utf8") }));
      response.on("error", reject);
    });
    req.on("error", reject);
    req.end(data);
  });
}

export async function request(base, method, path, body, { patient = false } = {}) {
  if (patient) {
    const response = await patient_request(base + path, method, body);
    const parsed = response.text ? JSON.parse(response.text) : {};
    if (!response.ok) throw new WebDriverError(response.status, parsed.value);
    return parsed.value;
  }
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json; charset=utf-8" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  const parsed = text ? JSON.parse(text) : {};
  if (!response.ok) throw new WebDriverError(response.status, parsed.value);
  return parsed.value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const value = await request(base, "POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    return new Session(base, value.sessionId);
  }

  call(method, path, body, options) {
    return request(this.base, method, `/session/${this.id}${path}`, body, options);
  }

  delete() {
    return this.call("DELETE", "");
  }
  navigate(url) {
    return this.call("POST", "/url", { url });
  }
  url() {
    return this.call("GET", "/url");
  }
  title() {
    return this.call("GET", "/title");
  }
  timeouts(t) {
    return this.call("POST", "/timeouts", t);
  }
  execute(script, args = []) {
    return this.call("POST", "/execute/sync", { script, args });
  }
  // The script's last argument is the callback that ends it. `patient`:
  // the answer is awaited for as long as the script's timeout allows.
  executeAsync(script, args = [], { patient = false } = {}) {
    return this.call("POST", "/execute/async", { script, args }, { patient });
  }
  async find(css) {
    const value = await this.call("POST", "/element", { using: "css selector", value: css });
    return value[ELEMENT];
  }
  click(element) {
    return this.call("POST", `/element/${element}/click`, {});
  }
  keys(element, text) {
    return this.call("POST", `/element/${element}/value`, { text });
  }
  async screenshot() {
    return Buffer.from(await this.call("GET", "/screenshot"), "base64");
  }
}
