/*
 * Maps pairs of package and path to small ids and back, under one reader-writer lock. keys_ owns
 * the pairs in order of id, and ids_ finds an id through pointers into keys_, hashed and compared
 * by content. The free functions at the end work on the process-wide interner.
 */
#include "glyve-syntax/src/file_id.hpp"

#include <mutex>

#include "glyve-utils/src/fault.hpp"

namespace glyve {

std::size_t FileInterner::KeyHash::operator()(const FileKey* key) const noexcept {
    Sip13Hasher128 h;
    h.write_u64(key->package ? 1 : 0);
    if (key->package) key->package->hash(h);
    key->path.hash(h);
    return static_cast<std::size_t>(h.finish128().lo);
}

FileInterner& FileInterner::global() {
    static FileInterner* interner = new FileInterner(); // lives for the process
    return *interner;
}

Result<FileId, Str> FileInterner::intern(std::optional<PackageSpec> package, VirtualPath path) {
    FileKey key{std::move(package), std::move(path)};
    std::unique_lock guard(lock_);
    if (auto it = ids_.find(&key); it != ids_.end()) return *FileId::from_raw(it->second);
    // Tested after the lookup, so known pairs still resolve when the table is full. It also keeps
    // the cast below in range: the largest size let through is 65,534, which gives id 65,535.
    if (keys_.size() >= kMaxFiles) return err(Str("out of file ids"));
    const auto id = static_cast<uint16_t>(keys_.size() + 1);
    const FileKey& stored = keys_.emplace_back(std::move(key));
    // The map must point at the stored pair, since `key` dies with this call.
    ids_.emplace(&stored, id);
    return *FileId::from_raw(id);
}

const FileKey& FileInterner::key(FileId id) const {
    std::shared_lock guard(lock_);
    if (id.raw() > keys_.size()) glyve_fault("file id out of bounds");
    // The reference may outlive the lock because stored pairs are never moved or changed. FileId
    // excludes 0, so the subtraction cannot wrap.
    return keys_[id.raw() - 1];
}

std::size_t FileInterner::size() const {
    std::shared_lock guard(lock_);
    return keys_.size();
}

Result<FileId, Str> file_id_new(std::optional<PackageSpec> package, VirtualPath path) {
    return FileInterner::global().intern(std::move(package), std::move(path));
}

const VirtualPath& file_id_vpath(FileId id) { return FileInterner::global().key(id).path; }

const std::optional<PackageSpec>& file_id_package(FileId id) { return FileInterner::global().key(id).package; }

std::string file_key_display(const FileKey& key) {
    std::string out;
    if (key.package) out = package_spec_display(*key.package);
    out += key.path.text();
    return out;
}

std::string file_id_display(FileId id) { return file_key_display(FileInterner::global().key(id)); }

} // namespace glyve
