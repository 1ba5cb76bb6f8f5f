#include "glyve-library/src/math/style.hpp"

#include <utility>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/math/equation_elem.hpp"

namespace glyve {

namespace {

Content styled_with(Content body, Style style) {
    Styles styles;
    styles.push_back(StyleEntry(std::move(style)));
    return content_styled_with_map(std::move(body), std::move(styles));
}

SourceResult<Value> bold_wrapper(Engine&, Tracked<Context>, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    TRY(args_finish(args));
    return Value(styled_with(std::move(body), equation_style_property(kEquationBoldField, true)));
}

SourceResult<Value> italic_wrapper(Engine&, Tracked<Context>, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    TRY(args_finish(args));
    return Value(styled_with(std::move(body), equation_style_property(kEquationItalicField, Smart<bool>::custom(true))));
}

std::vector<ParamInfo> body_params() {
    std::vector<ParamInfo> params;
    params.push_back(param_positional("body", "The content to style.", Cast<Content>::info()));
    return params;
}
CastInfo content_returns() { return Cast<Content>::info(); }

constinit const NativeFunc kBold{
    .name = "bold",
    .title = "Bold",
    .docs = "Bold font style in math.",
    .wrapper = &bold_wrapper,
    .build_params = &body_params,
    .build_returns = &content_returns,
};

constinit const NativeFunc kItalic{
    .name = "italic",
    .title = "Italic",
    .docs = "Italic font style in math. For roman letters and greek lowercase letters, this is already the default.",
    .wrapper = &italic_wrapper,
    .build_params = &body_params,
    .build_returns = &content_returns,
};

} // namespace

const NativeFunc& math_bold_native() { return kBold; }
const NativeFunc& math_italic_native() { return kItalic; }

} // namespace glyve
