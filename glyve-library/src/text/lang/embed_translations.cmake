# Writes OUTPUT, the table of the built-in translation files: one entry
# {"name", "text"} per file of FILES (a |-list, in table order), its bytes
# written as hexadecimal escapes so that no text needs quoting.
#   cmake -DOUTPUT=... -DFILES=a.txt|b.txt -P embed_translations.cmake
set(out "// Generated from glyve-library/src/text/lang/translations/ by embed_translations.cmake.\n")
string(APPEND out "constexpr TranslationFile kTranslationFiles[] = {\n")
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
