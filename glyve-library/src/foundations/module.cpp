#include "glyve-library/src/foundations/module.hpp"

#include "glyve-library/src/foundations/cast.hpp"

namespace glyve {

Module module_new(std::string_view name, Scope scope) {
    auto body = make_counted<ModuleBody>(std::move(scope), content_empty_static(), std::nullopt);
    return Module(Str(name), std::move(body));
}

ModuleBody& Module::body_mut() {
    ModuleBody* body = body_ptr();
    if (body->is_unique()) return *body;
    auto* copy = new ModuleBody(body->scope, body->content, body->file);
    if (body->release()) delete body;
    bits_ = reinterpret_cast<uintptr_t>(copy) | (bits_ & 1u);
    return *copy;
}

Module Module::with_content(Content content) && {
    body_mut().content = std::move(content);
    return std::move(*this);
}

Module Module::with_file_id(FileId id) && {
    body_mut().file = id;
    return std::move(*this);
}

Content Module::into_content() && {
    Module taken(std::move(*this));
    ModuleBody* body = taken.body_ptr();
    if (!body) return content_empty_static();
    if (body->is_unique()) return std::move(body->content);
    return body->content;
}

bool Cast<Module>::castable(const Value& v) { return v.is(ValueKind::Module); }
CastInfo Cast<Module>::info() { return CastInfo::of_kind(ValueKind::Module); }
HintedResult<Module> Cast<Module>::from_value(Value v) {
    if (v.is(ValueKind::Module)) return v.module();
    return err(cast_info_error(info(), v));
}

} // namespace glyve
