// A small W3C WebDriver client over fetch: what the end-to-end tests need.
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? status}: ${value?.message ?? ""}`);
    this.status = status;
    this.value = value;
  }
}

export async function request(base, method, path, body) {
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

  call(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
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
  // The script's last argument is the callback that ends it.
  executeAsync(script, args = []) {
    return this.call("POST", "/execute/async", { script, args });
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
