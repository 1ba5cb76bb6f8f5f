// The Markdown tokenizer's batch of edits to its list of events, in place of
// the one it ships with (the build and the tests resolve
// "micromark-util-edit-map" to this module).
//
// The tokenizer edits its events each time a container such as a list or a
// block quote closes, and at each setext heading, always near the end of the
// events so far. The shipped `consume` copied every event of the list each
// time, so a text with many lists took time in the square of its length (a
// 1 MB text 67 s, against 6.5 s for 256 KB). This one keeps the events
// before the first edit where they are and rebuilds only the rest, which
// costs what the edits touch.
//
// The interface and the result are the shipped one's: `add` and `addBefore`
// record an edit (edits at one index merge), `consume` applies them all in
// index order and empties the map.

// How many events `consume` has copied, for the test that checks it stays
// proportional to the edits; kept on the global object, since the tests load
// this module once for the tokenizer (through Node) and once for themselves.
const MOVED = Symbol.for("velmo.edit_map.moved");
export const moved_events_for_testing = () => globalThis[MOVED] ?? 0;

export class EditMap {
  constructor() {
    this.index = new Map();
    this.map = [];
  }

  add(index, remove, add) {
    record(this, index, remove, add, false);
  }

  addBefore(index, remove, add) {
    record(this, index, remove, add, true);
  }

  consume(events) {
    if (this.map.length === 0) return;
    this.map.sort((a, b) => a[0] - b[0]);
    const first = Math.min(this.map[0][0], events.length);
    const rest = events.slice(first);
    globalThis[MOVED] = moved_events_for_testing() + rest.length;
    events.length = first;
    let at = first;
    for (const [change_at, remove, add] of this.map) {
      for (let i = at; i < change_at && i - first < rest.length; i++) events.push(rest[i - first]);
      for (const event of add) events.push(event);
      at = change_at + remove;
    }
    for (let i = at - first; i < rest.length; i++) events.push(rest[i]);
    this.map.length = 0;
    this.index.clear();
  }
}

function record(edit_map, at, remove, add, before) {
  if (remove === 0 && add.length === 0) return;
  const existing = edit_map.index.get(at);
  if (existing) {
    existing[1] += remove;
    if (before) {
      add.push(...existing[2]);
      existing[2] = add;
    } else {
      existing[2].push(...add);
    }
    return;
  }
  const change = [at, remove, add];
  edit_map.map.push(change);
  edit_map.index.set(at, change);
}
