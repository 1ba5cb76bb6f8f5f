#pragma once
// Element-field and style-property traits of the plain geometric values
// that several layout elements store: alignments, angles, lengths and
// directions. One definition each, so that every element file of the
// folder can share a batch with the others.

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/text/text_style.hpp"

namespace glyve {

void field_hash(Sip13Hasher128& h, Alignment v);
bool field_eq(Alignment a, Alignment b);
Value field_into_value(Alignment v);
template <>
struct FieldInput<Alignment> {
    static CastInfo input() { return Cast<Alignment>::info(); }
};

// Auto or an alignment: the place element's position, a cell's alignment.
void field_hash(Sip13Hasher128& h, const Smart<Alignment>& v);
bool field_eq(const Smart<Alignment>& a, const Smart<Alignment>& b);
Value field_into_value(const Smart<Alignment>& v);
template <>
struct FieldInput<Smart<Alignment>> {
    static CastInfo input() { return Cast<Smart<Alignment>>::info(); }
};
void property_debug(DebugFormatter& f, const Smart<Alignment>& v);
void property_hash(Sip13Hasher128& h, const Smart<Alignment>& v);

// Auto, none or a paint: the page's and a cell's fill.
void field_hash(Sip13Hasher128& h, const Smart<std::optional<Paint>>& v);
bool field_eq(const Smart<std::optional<Paint>>& a, const Smart<std::optional<Paint>>& b);
Value field_into_value(const Smart<std::optional<Paint>>& v);
template <>
struct FieldInput<Smart<std::optional<Paint>>> {
    static CastInfo input();
};
void property_debug(DebugFormatter& f, const Smart<std::optional<Paint>>& v);
void property_hash(Sip13Hasher128& h, const Smart<std::optional<Paint>>& v);

void field_hash(Sip13Hasher128& h, Angle v);
bool field_eq(Angle a, Angle b);
Value field_into_value(Angle v);
template <>
struct FieldInput<Angle> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Angle); }
};
void property_debug(DebugFormatter& f, Angle v);
void property_hash(Sip13Hasher128& h, Angle v);

void field_hash(Sip13Hasher128& h, const Length& v);
bool field_eq(const Length& a, const Length& b);
Value field_into_value(const Length& v);
template <>
struct FieldInput<Length> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Length); }
};

// Auto or a length: the page's width and height, a line-number clearance,
// a heading's hanging indent. The value form and the property glue are the
// page's (page.cpp).
void field_hash(Sip13Hasher128& h, const Smart<Length>& v);
bool field_eq(const Smart<Length>& a, const Smart<Length>& b);
Value field_into_value(const Smart<Length>& v);
template <>
struct FieldInput<Smart<Length>> {
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Auto)); }
};
void property_debug(DebugFormatter& f, const Smart<Length>& v);
void property_hash(Sip13Hasher128& h, const Smart<Length>& v);

void field_hash(Sip13Hasher128& h, Dir v);
bool field_eq(Dir a, Dir b);
Value field_into_value(Dir v);
template <>
struct FieldInput<Dir> {
    static CastInfo input() { return Cast<Dir>::info(); }
};
void property_debug(DebugFormatter& f, Dir v);
void property_hash(Sip13Hasher128& h, Dir v);

// Appends one style property (element, field, value) to `out`.
template <class T>
void style_push(Styles& out, const Element& elem, uint8_t id, T value) {
    out.push_back(StyleEntry(Style(Property{&elem, id, PropertyValue::of<T>(std::move(value)), Span::detached()})));
}

} // namespace glyve
