// The session file: unsaved documents kept for recovery at the next start.
// FIXME: not_available_yet: nothing is kept yet, so there is nothing to recover.

export async function recover_session() {}
export function schedule_session_save() {}
export function cancel_session_save() {}
