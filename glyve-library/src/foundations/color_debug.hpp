#pragma once
// Debug forms of colours, gradients and tilings. A process colour is its
// space's name around its components ("Luma(0.5, 1.0)", hues as reduced
// angles); a spot colour is "SpotColor" with its colorant and tint; a
// gradient is a struct of its fields with its space as "Process(..)" or
// "Spot(..)"; a tiling is "Tiling" around the struct "TilingInner".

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
