// Writes url_oracle.jsonl: each line [input, href or null], the href being
// what Node's `new URL(input)` gives, null where it throws. url_test.cpp
// checks our parser against the file. Run: node url_oracle.mjs
import { writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const hand = [
  "https://example.org", "HTTP://EXAMPLE.ORG/A/B", "http://example.org:80/", "https://example.org:443/x",
  "https://example.org:8080", "http://", "https://:80/", "https://a:b@c/", "https://@c/", "https://a@/",
  "http://user:pa:ss@host/", "http://a@b@c/", "http:\\\\example.org\\a\\b", "http:example.org/x",
  "https:///example.org", "  https://example.org/  ", "\thttps://ex\nample.org/\r", "https://exa mple.org/",
  "https://example.org/a b", "https://example.org/?a b", "https://example.org/#a b", "https://example.org/?'",
  "foo://example.org/?'", "https://example.org/%zz", "https://ex%41mple.org/", "https://ex%2Fample.org/",
  "https://%00/", "https://a<b/", "https://a^b/", "https://a|b/", "https://a%b/", "https://a*b/",
  "about:blank", "about:blank#x", "about:Blank", "mailto:a@b.c", "data:text/plain,hi", "javascript:alert(1)",
  "file:///etc/passwd", "file://localhost/etc", "file:etc", "file:/etc", "file://host/share", "file://C:/x",
  "file:///C|/x", "ftp://x", "ftp://x:21/", "ws://x:80/", "wss://x:443/", "velmo://localhost/index.html",
  "ipc://localhost/list_dir", "foo:", "foo://", "foo:///x", "foo://h/p", "foo:/a/../b", "foo://h:1/",
  "foo://h:/", "foo://[::1]/", "foo://a b/", "foo:/.//p", "web+x:abc", "a:b", "1a:b", "example.org",
  "/relative", "//example.org", "", "   ", "https://example.org:65535/", "https://example.org:65536/",
  "https://example.org:99999999999/", "https://example.org:8a/", "https://example.org:/", "https://example.org::1/",
  "https://example.org:-1/", "https://about:blank", "https://localhost:3000/a?b#c",
];
const schemes = ["http://", "https://", "HtTpS://", "foo://", "ws://"];
const hosts = [
  "example.org", "EXAMPLE.org.", "a..b", "münchen.de", "MÜNCHEN.DE", "xn--mnchen-3ya.de", "xn--a.de", "faß.de",
  "日本.jp", "例え.テスト", "-a-.org", "ab--cd.org", "a\u200db.org", "\u0627\u0031.com", "xn--", "☃.net",
  "127.0.0.1", "127.1", "0x7f.1", "0x7F000001", "017700000001", "2130706433", "4294967295", "4294967296",
  "1.2.3.4.5", "1.2.3.256", "256.1.1.1", "1.2.3.", "0x", "08.1.1.1", "1.2.3.09", "0xG.1", "foo.0x1", "foo.09",
  "[::1]", "[::]", "[1:2:3:4:5:6:7:8]", "[1:0:0:2:0:0:0:3]", "[1:0:0:0:2:0:0:3]", "[::ffff:1.2.3.4]",
  "[0:0:0:0:0:0:0:1]", "[1::2::3]", "[1:2:3:4:5:6:7:8:9]", "[::1.2.3]", "[::1.2.3.04]", "[12345::]", "[g::]",
  "[::1", "[1:2:3:4:5:6:7::]", "[::1.2.3.4.5]",
];
const ports = ["", ":0", ":80", ":443", ":8080", ":65536", ":x"];
const paths = ["", "/", "/a/b/../c", "/a/./b/.", "/a/%2e%2E/b", "/a/.%2e", "/..", "/a//b", "/%7e%41", "/a\\b",
  "/é", "/a b", "/{}^`|", "/%", "/a%2fb"];
const tails = ["", "?q=1&r=é", "?a#b", "#frag ment", "?#", "?x=%", "#`<>"];

const inputs = new Set(hand);
for (const s of schemes) for (const h of hosts) inputs.add(`${s}${h}/`);
for (const s of ["https://", "foo://"]) for (const p of ports) inputs.add(`${s}example.org${p}/x`);
for (const s of ["https://", "foo://", "file://"]) for (const p of paths) inputs.add(`${s}h${p}`);
for (const s of ["https://h/p", "foo://h/p", "foo:op aque"]) for (const t of tails) inputs.add(s + t);

// Where Node's parser leaves the standard, the standard's answer stands:
// ".." at the end of a non-special path leaves an empty last segment.
const overrides = new Map([["foo://h/..", "foo://h/"]]);

const lines = [...inputs].map((input) => {
  if (overrides.has(input)) return JSON.stringify([input, overrides.get(input)]);
  let href = null;
  try {
    href = new URL(input).href;
  } catch {}
  return JSON.stringify([input, href]);
});
writeFileSync(join(dirname(fileURLToPath(import.meta.url)), "url_oracle.jsonl"), lines.join("\n") + "\n");
console.log(`${lines.length} inputs`);
