/* The fonts stored in the program, in the order the export host loads them
   (stored_fonts.hpp), each between a start and an end symbol. The files are
   embedded unchanged; alignment 16 keeps the tables of each face aligned as
   the font parsers expect of a file read into memory. */
    .section .rodata.glyve_fonts, "a"

.macro GLYVE_FONT name, file
    .balign 16
    .globl glyve_font_\name\()_start
glyve_font_\name\()_start:
    .incbin "\file"
    .globl glyve_font_\name\()_end
glyve_font_\name\()_end:
.endm

    GLYVE_FONT 0,  "OpenSans-Regular.ttf"
    GLYVE_FONT 1,  "OpenSans-Italic.ttf"
    GLYVE_FONT 2,  "OpenSans-Bold.ttf"
    GLYVE_FONT 3,  "OpenSans-BoldItalic.ttf"
    GLYVE_FONT 4,  "LibertinusSerif-Regular.otf"
    GLYVE_FONT 5,  "LibertinusSerif-Bold.otf"
    GLYVE_FONT 6,  "LibertinusSerif-Italic.otf"
    GLYVE_FONT 7,  "LibertinusSerif-BoldItalic.otf"
    GLYVE_FONT 8,  "LibertinusSerif-Semibold.otf"
    GLYVE_FONT 9,  "LibertinusSerif-SemiboldItalic.otf"
    GLYVE_FONT 10, "NewCMMath-Book.otf"
    GLYVE_FONT 11, "NewCMMath-Regular.otf"
    GLYVE_FONT 12, "NewCM10-Regular.otf"
    GLYVE_FONT 13, "NewCM10-Bold.otf"
    GLYVE_FONT 14, "NewCM10-Italic.otf"
    GLYVE_FONT 15, "NewCM10-BoldItalic.otf"
    GLYVE_FONT 16, "DejaVuSansMono-Bold.ttf"
    GLYVE_FONT 17, "DejaVuSansMono-BoldOblique.ttf"
    GLYVE_FONT 18, "DejaVuSansMono-Oblique.ttf"
    GLYVE_FONT 19, "DejaVuSansMono.ttf"

    .section .note.GNU-stack, "", @progbits
