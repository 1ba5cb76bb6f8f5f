# Writes OUTPUT, the table of the built-in syntax definitions: one entry
# {"file name", "text"} per file of FILES (a |-list, in table order), its
# bytes written as hexadecimal escapes so that no text needs quoting.
#   cmake -DOUTPUT=... -DFILES=a.sublime-syntax|b.sublime-syntax -P embed_syntaxes.cmake
set(out "// Generated from glyve-library/src/text/raw/syntaxes/ by embed_syntaxes.cmake.\n")
string(APPEND out "constexpr BuiltinSyntaxFile kBuiltinSyntaxFiles[] = {\n")
string(REPLACE "|" ";" FILES "${FILES}")
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME_WE)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(APPEND out "    {\"${name}\", std::string_view(\"${escaped}\", ${bytes})},\n")
endforeach()
string(APPEND out "};\n")
file(WRITE ${OUTPUT}.tmp "${out}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
