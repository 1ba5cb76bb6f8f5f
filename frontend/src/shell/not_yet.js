// The answer of an operation whose feature is not built yet: a rejection in
// the same form as the native side's stubs, shown by the action runner as an
// error toast. Each caller names the action the user asked for.
export function not_available_yet(id) {
  return Promise.reject(`${id}: not available yet`);
}
