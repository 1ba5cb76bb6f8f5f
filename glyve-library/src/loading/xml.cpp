#include "glyve-library/src/loading/xml.hpp"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/rooted_path.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

namespace {

// Never `XML_PARSE_NOENT` or `XML_PARSE_DTDLOAD`: with either the library
// reads whatever file an external entity or DTD names. Never
// `XML_PARSE_HUGE`, which lifts the depth, size and amplification limits.
// The bytes were checked as UTF-8, so a declared encoding is ignored.
constexpr int kXmlOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES | XML_PARSE_IGNORE_ENC;

struct ParserCtxtFree {
    void operator()(xmlParserCtxt* ctxt) const noexcept { xmlFreeParserCtxt(ctxt); }
};
struct DocFree {
    void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};

std::string_view xml_view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// A 1-based line and column; the parser gives 0 where it has no place.
DataLineCol xml_at(long line, long column) {
    return DataLineCol{static_cast<std::size_t>(std::max(line, 1L)), static_cast<std::size_t>(std::max(column, 1L))};
}

XmlError xml_error_of(const xmlError& e) {
    XmlError out;
    out.position = xml_at(e.line, e.int2);
    switch (e.code) {
    case XML_ERR_TAG_NAME_MISMATCH:
        out.kind = XmlError::Kind::UnexpectedCloseTag;
        out.expected = e.str1 ? e.str1 : "";
        out.name = e.str2 ? e.str2 : "";
        return out;
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        out.kind = XmlError::Kind::UnknownEntity;
        out.name = e.str1 ? e.str1 : "";
        return out;
    case XML_ERR_ATTRIBUTE_REDEFINED:
        // A prefixed name comes as prefix and local name.
        out.kind = XmlError::Kind::DuplicatedAttribute;
        out.name = e.str1 ? e.str1 : "";
        if (e.str2) out.name += std::string(":") + e.str2;
        return out;
    case XML_ERR_DOCUMENT_EMPTY:
        out.kind = XmlError::Kind::NoRootNode;
        out.position = DataLineCol{1, 1};
        return out;
    default: break;
    }
    std::string_view text = e.message ? std::string_view(e.message) : std::string_view("unknown error");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    // The library's limit errors tell how to lift them, which markup cannot.
    if (text.find("Excessive depth") != std::string_view::npos ||
        text.find("too deep, use XML_PARSE_HUGE") != std::string_view::npos) {
        out.description = "maximum nesting depth exceeded";
    } else if (text.find("huge text node") != std::string_view::npos ||
               text.find("too big found") != std::string_view::npos ||
               text.find("too long") != std::string_view::npos || text.find("Huge input") != std::string_view::npos) {
        out.description = "text is too large";
    } else {
        out.description = std::string(text);
    }
    return out;
}

// The first error of one parse (later ones are its consequences). Reached
// through the context's own handler table, never a global one.
struct ParseState {
    xmlParserCtxt* document = nullptr;
    std::optional<XmlError> first;
};

void xml_note_error(void* user, xmlErrorPtr error) {
    auto* ctxt = static_cast<xmlParserCtxt*>(user);
    if (!ctxt || !ctxt->_private || !error || error->level < XML_ERR_ERROR) return;
    auto* state = static_cast<ParseState*>(ctxt->_private);
    if (state->first) return;
    state->first = xml_error_of(*error);
    // An entity's text is parsed by a context of its own, which counts from
    // its text's start: the document's place is just after the reference.
    if (ctxt != state->document && state->document->input && state->first->kind != XmlError::Kind::NoRootNode)
        state->first->position = xml_at(state->document->input->line, state->document->input->col);
}

// `at` is the document's node whose line the error takes.
XmlError xml_unknown_entity(const xmlNode& ref, const xmlNode& at) {
    XmlError out;
    out.kind = XmlError::Kind::UnknownEntity;
    out.name = std::string(xml_view(ref.name));
    out.position = xml_at(xmlGetLineNo(&at), 1);
    return out;
}

Value xml_node_dict(Value ns, std::string_view tag, Dict attrs, Array children) {
    Dict out;
    OrderedMap<Value>& map = out.make_mut();
    map.reserve(4);
    dict_map_insert(map, Str("namespace"), std::move(ns));
    dict_map_insert(map, Str("tag"), Value(Str(tag)));
    dict_map_insert(map, Str("attrs"), Value(std::move(attrs)));
    dict_map_insert(map, Str("children"), Value::from_array(std::move(children)));
    return Value(std::move(out));
}

// What entity references may add to the document, in bytes of text and
// nodes: the parser bounds nesting and loops but, keeping references as
// they are, not how often a big entity is used, so a small document could
// otherwise expand to gigabytes. The parser's own cap on one text node.
constexpr std::size_t kXmlExpansionBudget = 10'000'000;

// One conversion: the document and what entity expansion has spent.
struct XmlConvert {
    xmlDoc& doc;
    std::size_t expanded = 0;
    unsigned entity_depth = 0;
    // The document's reference being expanded (nodes inside an entity
    // count lines from the entity's text).
    const xmlNode* reference = nullptr;

    Result<void, XmlError> spend(std::size_t amount) {
        if (entity_depth == 0) return {};
        expanded += amount;
        if (expanded <= kXmlExpansionBudget) return {};
        XmlError e;
        e.description = "entity expansion is too large";
        e.position = xml_at(xmlGetLineNo(reference), 1);
        return err(std::move(e));
    }
};

// The children of one node, as values. Text runs are collected across
// entity references and CDATA sections and pushed whole.
class XmlChildren {
public:
    // `place`: the node whose line errors at these children take, for
    // children that have none of their own (an attribute's).
    explicit XmlChildren(XmlConvert& convert, const xmlNode* place = nullptr) : convert_(convert), place_(place) {}

    Result<void, XmlError> add(const xmlNode* node) {
        for (; node; node = node->next) TRY(add_one(*node));
        return {};
    }
    Array finish() && {
        flush();
        return std::move(out_);
    }
    // An attribute's value: its text with references substituted.
    Str finish_text() && { return Str(text_); }

private:
    Result<void, XmlError> add_one(const xmlNode& node);
    void flush() {
        if (!has_text_) return;
        out_.push_back(Value(Str(text_)));
        text_.clear();
        has_text_ = false;
    }

    XmlConvert& convert_;
    const xmlNode* place_;
    Array out_;
    std::string text_;
    bool has_text_ = false;
};

Result<Value, XmlError> xml_convert_element(XmlConvert& convert, const xmlNode& node);

Result<void, XmlError> XmlChildren::add_one(const xmlNode& node) {
    switch (node.type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE: {
        const std::string_view text = xml_view(node.content);
        TRY(convert_.spend(text.size()));
        text_ += text;
        has_text_ = true;
        return {};
    }
    case XML_ENTITY_REF_NODE: {
        // Predefined and character references are text already; what is
        // left names a declared entity or none. Only an internal one is
        // expanded: an external one would be read from outside.
        const xmlEntity* entity = xmlGetDocEntity(&convert_.doc, node.name);
        const xmlNode& at = convert_.entity_depth > 0 ? *convert_.reference : place_ ? *place_ : node;
        if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY) return err(xml_unknown_entity(node, at));
        if (convert_.entity_depth++ == 0) convert_.reference = &at;
        Result<void, XmlError> r = grow_stack([&] { return add(entity->children); });
        --convert_.entity_depth;
        return r;
    }
    case XML_ELEMENT_NODE: {
        TRY(convert_.spend(1));
        flush();
        out_.push_back(TRY(xml_convert_element(convert_, node)));
        return {};
    }
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        TRY(convert_.spend(1));
        flush();
        out_.push_back(xml_node_dict(Value::none(), "", Dict(), Array()));
        return {};
    default:
        // The document type declaration and the like have no value.
        return {};
    }
}

Result<Value, XmlError> xml_convert_element(XmlConvert& convert, const xmlNode& node) {
    return grow_stack([&]() -> Result<Value, XmlError> {
        XmlChildren children(convert);
        TRY(children.add(node.children));
        Array items = std::move(children).finish();

        std::size_t count = 0;
        for (const xmlAttr* a = node.properties; a; a = a->next) ++count;
        Dict attrs;
        if (count > 0) {
            OrderedMap<Value>& map = attrs.make_mut();
            map.reserve(count);
            for (const xmlAttr* a = node.properties; a; a = a->next) {
                // The tree keeps references in values as nodes too.
                XmlChildren value(convert, &node);
                TRY(value.add(a->children));
                dict_map_insert(map, Str(xml_view(a->name)), Value(std::move(value).finish_text()));
            }
        }
        Value ns = node.ns && node.ns->href ? Value(Str(xml_view(node.ns->href))) : Value::none();
        return xml_node_dict(std::move(ns), xml_view(node.name), std::move(attrs), std::move(items));
    });
}

LoadError xml_load_error(const XmlError& error) { return xml_parse_error_message("XML", error); }

LoadError xml_no_root() {
    XmlError e;
    e.kind = XmlError::Kind::NoRootNode;
    e.position = DataLineCol{1, 1};
    return xml_load_error(e);
}

SourceResult<Value> xml_wrapper(Engine& engine, Tracked<Context>, Args& args) {
    Spanned<DataSource> source = TRY(args_expect_source(args));
    TRY(args_finish(args));
    HintedResult<LoadedSource> loaded = datasource_load(source.value, source.span, engine.world);
    if (!loaded) return err(hinted_error_at(source.span, std::move(loaded).error()));
    const LoadedSource& data = loaded.value();
    const Result<std::string_view, Utf8Error> text = data.data.text();
    if (!text) return err(diagnostics_from_one(utf8_load_error(data, text.error())));
    Result<Value, LoadError> value = xml_decode(text.value());
    if (!value) return err(diagnostics_from_one(load_error_diagnostic(data, value.error())));
    return std::move(value).value();
}

std::vector<ParamInfo> xml_params() {
    return {param_positional("source", "A path to an XML file or raw XML bytes.", Cast<DataSource>::info())};
}

constinit const NativeFunc kXml{.name = "xml",
                                .title = "XML",
                                .docs = "Reads structured data from an XML file.",
                                .qualified_name = "xml",
                                .definition_path = __FILE__,
                                .wrapper = &xml_wrapper,
                                .build_params = &xml_params};

} // namespace

Result<Value, LoadError> xml_decode(std::string_view text) {
    if (text.empty()) return err(xml_no_root());
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        XmlError e;
        e.description = "text is too large";
        e.position = DataLineCol{1, 1};
        return err(xml_load_error(e));
    }
    static std::once_flag init;
    std::call_once(init, [] { xmlInitParser(); });

    const std::unique_ptr<xmlParserCtxt, ParserCtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax) throw std::bad_alloc();
    ParseState state{.document = ctxt.get()};
    ctxt->sax->serror = &xml_note_error;
    ctxt->_private = &state;
    const std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kXmlOptions));
    if (state.first) return err(xml_load_error(*state.first));
    if (!doc || !ctxt->wellFormed || !ctxt->nsWellFormed) {
        if (const xmlError* last = xmlCtxtGetLastError(ctxt.get()); last && last->code != XML_ERR_OK)
            return err(xml_load_error(xml_error_of(*last)));
        return err(xml_no_root());
    }
    if (!xmlDocGetRootElement(doc.get())) return err(xml_no_root());

    XmlConvert convert{*doc};
    XmlChildren top(convert);
    if (Result<void, XmlError> r = top.add(doc->children); !r) return err(xml_load_error(r.error()));
    return Value::from_array(std::move(top).finish());
}

const NativeFunc& xml_native() { return kXml; }

} // namespace glyve
