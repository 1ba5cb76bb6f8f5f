/*
 * Turns names into 64-bit ids and ids back into text. Interning tries the lock-free packed and
 * exception forms first and reaches the shared table only when both decline. Resolving picks the
 * matching decoder from the id's value alone, so the id ranges must stay disjoint.
 */
#include "glyve-utils/src/pico.hpp"

#include <mutex>

#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace detail {

// `pico_known` finds entries by binary search, which needs this order.
static_assert(std::is_sorted(kPicoExceptions.begin(), kPicoExceptions.end()));

void pico_static_code_fault(std::string_view text) {
    // The message is assembled in a buffer of 512 bytes; longer names are cut.
    std::string message = "failed to compile-time intern string \"";
    message += text;
    message += "\". ";
    message += text.size() <= 12 ? "can only auto-intern the chars 'a'-'z', '1'-'4', and '-'"
                                 : "the maximum auto-internible string length is 12";
    message += ". you can add an exception to glyve-utils/src/pico to intern longer strings.";
    if (message.size() > 512) {
        // Steps back over UTF-8 continuation bytes so the cut never splits a character: if a
        // three-byte one starts at 511, the message ends at 511 bytes.
        std::size_t cut = 512;
        while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xc0) == 0x80) --cut;
        message.resize(cut);
    }
    glyve_fault(message);
}

} // namespace detail

PicoInterner& PicoInterner::global() {
    static PicoInterner* interner = new PicoInterner(); // lives for the process
    return *interner;
}

PicoStr PicoInterner::intern(std::string_view text) {
    // Lookup and insertion share one exclusive hold; otherwise two threads could give the same
    // text two ids.
    std::unique_lock guard(lock_);
    if (auto it = ids_.find(text); it != ids_.end()) return PicoStr(it->second);
    const uint64_t id = PicoStr::kFirstRuntimeId + texts_.size();
    const std::string& stored = texts_.emplace_back(text);
    // The key views the stored copy, since the caller's text may not outlive the call.
    ids_.emplace(std::string_view(stored), id);
    return PicoStr(id);
}

std::string_view PicoInterner::resolve(PicoStr id) const {
    std::shared_lock guard(lock_);
    const uint64_t raw = id.raw();
    if (raw < PicoStr::kFirstRuntimeId || raw - PicoStr::kFirstRuntimeId >= texts_.size()) {
        glyve_fault("interned string id out of bounds");
    }
    // The view stays valid after the lock is released because stored texts are never changed or
    // removed.
    return texts_[raw - PicoStr::kFirstRuntimeId];
}

std::size_t PicoInterner::size() const {
    std::shared_lock guard(lock_);
    return texts_.size();
}

PicoStr pico_intern(std::string_view text) {
    if (auto known = detail::pico_known(text)) return *known;
    return PicoInterner::global().intern(text);
}

PicoResolved pico_resolve(PicoStr id) {
    const uint64_t raw = id.raw();
    if (id.is_packed()) {
        char bytes[12];
        std::size_t len = 0;
        // For "h1" the remaining value is 8 + (28 << 5) = 904: the low five bits give 8, 'h', then
        // the shift leaves 28, '1'. The empty text leaves 0 and skips the loop.
        uint64_t rest = raw & ~PicoStr::kPackedBit;
        while (rest != 0) {
            // Twelve codes fill bits 0-59, so this is reached only if any of bits 60-62 is set.
            if (len == 12) glyve_fault("packed string id holds more than 12 characters");
            const auto code = static_cast<uint8_t>(rest & 0x1f);
            if (code == 0) glyve_fault("packed string id has a gap");
            char c;
            if (code <= 26) {
                c = static_cast<char>('a' + code - 1);
            } else if (code == 27) {
                c = '-';
            } else {
                c = static_cast<char>('1' + code - 28);
            }
            bytes[len++] = c;
            rest >>= 5;
        }
        return PicoResolved(bytes, len);
    }
    // Id 0 matches no form and ends in the interner's bounds fault.
    if (raw >= 1 && raw <= detail::kPicoExceptions.size()) return PicoResolved(detail::kPicoExceptions[raw - 1]);
    return PicoResolved(PicoInterner::global().resolve(id));
}

} // namespace glyve
