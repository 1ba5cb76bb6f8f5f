/*
 * Turns introspection answers that did not settle into warnings, and gives the records behind them
 * their equality, hashing and debug text. Both `diagnose` methods put the record's question to the
 * introspector of each run, compare the last two answers by hash and stop there when these agree.
 * Otherwise they look up the element at the location in the final introspector to name it, then
 * list the answers, one labelled line per run, in a hint without a position.
 */
#include "glyve-library/src/introspection/records.hpp"

#include <array>
#include <cstdio>
#include <string>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/introspection/introspector.hpp"

namespace glyve {

// `run` counts from zero: 0 gives "run 1", 4 gives "run 5", and 5 or more gives "final".
std::string run_label(std::size_t run) { return run < 5 ? "run " + std::to_string(run + 1) : "final"; }

void debug_introspection_site(DebugFormatter& f, std::string_view name, const IntrospectionSite& site) {
    // The longest text is 72 characters (20 fixed, 32 hex digits, up to 20 decimal digits), so it
    // fits with its terminator. A longer format needs a larger buffer, or snprintf cuts it off.
    char buf[96];
    std::snprintf(buf, sizeof buf, "(Location(%016llx%016llx), Span(%llu))",
                  static_cast<unsigned long long>(site.location.hi), static_cast<unsigned long long>(site.location.lo),
                  static_cast<unsigned long long>(site.span.raw()));
    f.write(name);
    f.write(buf);
}

void hash_introspection_site(Sip13Hasher128& h, const IntrospectionSite& site) {
    h.write_u64(site.location.lo);
    h.write_u64(site.location.hi);
    site.span.hash(h);
}

bool SiteIntrospection::eq(const Introspect& other) const {
    // The order of the two tests matters: the cast must not be reached before the kinds are known
    // to match.
    return other.kind_id() == kind_id() && static_cast<const SiteIntrospection&>(other).site_ == site_;
}

void SiteIntrospection::hash_fields(Sip13Hasher128& h) const { hash_introspection_site(h, site_); }

Hash128 optional_answer_hash(const std::optional<Str>& answer) noexcept {
    Sip13Hasher128 h;
    h.write_bool(answer.has_value());
    // An absent answer feeds the flag alone, so two absent answers hash equal and count as stable.
    if (answer) h.write_str(answer->view());
    return h.finish128();
}

namespace {

using Answers = std::array<std::optional<Str>, 6>;

template <class Ask>
Answers ask_all(const RunIntrospectors& runs, Ask ask) {
    Answers out;
    // Indices 0 to 4 hold runs 1 to 5 and index 5 the final introspector; `stable` and `run_label`
    // rely on this order.
    for (std::size_t i = 0; i < runs.size(); ++i) out[i] = ask(runs[i]);
    return out;
}

bool stable(const Answers& answers) { return optional_answer_hash(answers[4]) == optional_answer_hash(answers[5]); }

Hint detached_hint(std::string text) { return Hint{Span::detached(), SpanDetail::none(), Str(text)}; }

} // namespace

// ---------------------------------------------------------------------------

void LinkAnchorIntrospection::debug(DebugFormatter& f) const { debug_introspection_site(f, "LinkAnchorIntrospection", site_); }

std::optional<SourceDiagnostic> LinkAnchorIntrospection::diagnose(Tracked<World>, const RunIntrospectors& runs) const {
    const Location loc = site_.location;
    const Answers answers = ask_all(runs, [&](Tracked<Introspector> i) { return tracked_anchor(i, loc); });
    if (stable(answers)) return std::nullopt;

    // Looked up only once a warning is certain. The final introspector may have no element at this
    // location, hence the neutral fallback word.
    const std::optional<Content> elem = tracked_element_at(runs[5], loc);
    const std::string name = elem ? std::string(elem->elem().name) : "element";
    SourceDiagnostic warning =
        SourceDiagnostic::warning(site_.span, Str("link anchor assigned to the destination " + name + " did not stabilize"));
    std::string observed = "the following anchors were observed:";
    for (std::size_t i = 0; i < answers.size(); ++i) {
        observed += "\n- " + run_label(i) + ": " + (answers[i] ? answers[i]->to_string() : "(no anchor)");
    }
    warning.hints.push_back(detached_hint(std::move(observed)));
    return warning;
}

// ---------------------------------------------------------------------------

void PathIntrospection::debug(DebugFormatter& f) const { debug_introspection_site(f, "PathIntrospection", site_); }

std::optional<SourceDiagnostic> PathIntrospection::diagnose(Tracked<World>, const RunIntrospectors& runs) const {
    const Location loc = site_.location;
    const Answers answers = ask_all(runs, [&](Tracked<Introspector> i) { return tracked_document_path(i, loc); });
    if (stable(answers)) return std::nullopt;

    const std::optional<Content> elem = tracked_element_at(runs[5], loc);
    const std::string name = elem ? std::string(elem->elem().name) : "element";
    SourceDiagnostic warning = SourceDiagnostic::warning(
        site_.span, Str("path of the document in which the " + name + " is located did not stabilize"));
    // Goes in ahead of the list of answers, and is left out when there is no element or its span
    // is detached.
    if (elem && !elem->span().is_detached()) {
        warning.hints.push_back(Hint{elem->span(), SpanDetail::none(), Str(name + " was created here")});
    }
    std::string observed = "the following path were observed:";
    for (std::size_t i = 0; i < answers.size(); ++i) {
        // Going through repr keeps a missing path apart from text: absence shows as `none`, a real
        // path in quotes.
        const Value shown = answers[i] ? Value(*answers[i]) : Value::none();
        observed += "\n- " + run_label(i) + ": `" + repr_value(shown).to_string() + "`";
    }
    warning.hints.push_back(detached_hint(std::move(observed)));
    return warning;
}

} // namespace glyve
