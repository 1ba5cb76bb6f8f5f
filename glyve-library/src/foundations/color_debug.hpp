#pragma once
// Debug forms of colours, gradients and tilings: struct forms of their
// fields. A spot colour is "SpotColor" with its colorant and tint. The colour
// subsystem owns these texts and adjusts them here.

namespace glyve {

class Color;
struct ProcessColor;
class SpotColorant;
class Gradient;
class Tiling;
class DebugFormatter;

void color_debug(const Color& color, DebugFormatter& f);
void process_color_debug(const ProcessColor& color, DebugFormatter& f);
void spot_colorant_debug(const SpotColorant& colorant, DebugFormatter& f);
void gradient_debug(const Gradient& gradient, DebugFormatter& f);
void tiling_debug(const Tiling& tiling, DebugFormatter& f);

} // namespace glyve
