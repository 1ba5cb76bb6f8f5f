#pragma once
// What markup may ask of content: the content type's methods `func`, `has`,
// `at`, `fields` and `location`, and the messages of failed field access on
// content and on other values (the evaluator's field expressions report
// with the same builders).
//
// "label" is in no element's field table: these methods answer it from the
// content's label, and `fields` lists it last. A field that the table names
// but this content does not hold is "not known at this point"; a name the
// table lacks is "does not have field".

#include <string_view>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class Scope;
struct Type;

// "{elem} does not have field {field}" when the table lacks the field, else
// "field {field} in {elem} is not known at this point"; the field name as a
// quoted string literal, the element name plain.
Str content_field_error(bool in_table, std::string_view elem, std::string_view field);
// The same followed by " and no default was specified".
Str content_field_default_error(bool in_table, std::string_view elem, std::string_view field);
// "cannot access fields on type {}" (the long name).
Str type_fields_error(const Type& type);
// "{type} does not contain field \"{field}\"" (the field raw).
Str missing_field_error(const Type& type, std::string_view field);

// The fields this content holds, in table order, then "label" when it has
// one; the location is not among them.
Dict content_fields_dict(const Content& content);

// The scope of the content type: func, has, at, fields, location.
void content_type_scope(Scope& scope);

} // namespace glyve
