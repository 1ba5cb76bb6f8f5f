#pragma once
// `Module`: an optional name and a shared body {scope, content, optional file
// id}. Two modules are the same module only when they share the body. The
// name's presence rides in the low bit of the body pointer, so a module is
// 24 bytes and a value holds it whole; cloning shares the name's buffer (when
// it is on the heap) and the body.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-syntax/src/file_id.hpp"

namespace glyve {

struct ModuleBody : Counted {
    Scope scope;
    Content content;
    std::optional<FileId> file;

    ModuleBody(Scope s, Content c, std::optional<FileId> f) : scope(std::move(s)), content(std::move(c)), file(f) {}
};

class Module {
public:
    Module(std::optional<Str> name, IntrusivePtr<ModuleBody> body) noexcept
        : name_(name ? std::move(*name) : Str()), bits_(reinterpret_cast<uintptr_t>(body.leak()) | (name ? 1u : 0u)) {}

    Module(const Module& o) noexcept : name_(o.name_), bits_(o.bits_) {
        if (ModuleBody* body = body_ptr()) body->retain();
    }
    Module(Module&& o) noexcept : name_(std::move(o.name_)), bits_(std::exchange(o.bits_, 0)) {}
    Module& operator=(Module o) noexcept {
        name_.swap(o.name_);
        std::swap(bits_, o.bits_);
        return *this;
    }
    ~Module() {
        ModuleBody* body = body_ptr();
        if (body && body->release()) delete body;
    }

    bool is_named() const noexcept { return (bits_ & 1) != 0; }
    // The name; null for a module without one.
    const Str* name() const noexcept { return is_named() ? &name_ : nullptr; }
    const ModuleBody& body() const noexcept { return *body_ptr(); }
    bool shares_body_with(const Module& o) const noexcept { return body_ptr() == o.body_ptr(); }
    // The module's content, the module consumed: moved out when this
    // handle holds the body's only reference (the scope is dropped with the
    // body), else shared.
    Content into_content() &&;

    // The module with its content or file replaced; the body is copied
    // first when another module shares it.
    Module with_content(Content content) &&;
    Module with_file_id(FileId id) &&;
    // The module under another name; the body stays shared.
    Module with_name(Str name) && noexcept {
        name_ = std::move(name);
        bits_ |= 1;
        return std::move(*this);
    }

private:
    ModuleBody& body_mut();
    ModuleBody* body_ptr() const noexcept { return reinterpret_cast<ModuleBody*>(bits_ & ~uintptr_t{1}); }

    Str name_;
    uintptr_t bits_;
};

static_assert(sizeof(Module) == 24);

inline Value::Value(Module v) noexcept { emplace(ValueKind::Module, 0, std::move(v)); }

// A named module around `scope`, for the library's built-in modules: its
// content is the shared empty content, and it has no file.
Module module_new(std::string_view name, Scope scope);

} // namespace glyve
