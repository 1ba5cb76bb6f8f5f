// The length and a hash of a text, joinable without the text.
//
// The dirty check compares a document's text with the one last saved after
// every pause in typing. The document's text is its blocks' texts joined,
// and joining a long document is the costly part, so the check first
// compares lengths, then hashes; only texts that agree in both are built and
// compared. Two texts with different sums differ; equal sums prove nothing.
//
// The hash is polynomial in the UTF-16 code units modulo 2^32, so that the
// sum of two texts joined is made from theirs alone:
// hash(a + b) = hash(a) · BASE^|b| + hash(b), and `power` keeps BASE^|text|.
const BASE = 0x01000193;

export function text_sum(text) {
  let hash = 0;
  let power = 1;
  for (let i = 0; i < text.length; i++) {
    hash = (Math.imul(hash, BASE) + text.charCodeAt(i)) | 0;
    power = Math.imul(power, BASE);
  }
  return { length: text.length, hash, power };
}

export const joined_sum = (first, second) => ({
  length: first.length + second.length,
  hash: (Math.imul(first.hash, second.power) + second.hash) | 0,
  power: Math.imul(first.power, second.power),
});

export const same_sum = (a, b) => a.length === b.length && a.hash === b.hash;

// The sum of all the texts joined in order.
export function joined_sums(sums) {
  let length = 0;
  let hash = 0;
  let power = 1;
  for (const sum of sums) {
    length += sum.length;
    hash = (Math.imul(hash, sum.power) + sum.hash) | 0;
    power = Math.imul(power, sum.power);
  }
  return { length, hash, power };
}
