# Script mode: writes a C++ source that holds the bytes of FILES (paths
# relative to BASE) as a table of EmbeddedFile entries, in the order given.
# Called by quillery_embed_files at build time.
file(WRITE "${OUTPUT}.tmp" "// Generated from the files it embeds; do not edit.\n#include \"${HEADER}\"\n\n#include <array>\n\nnamespace {\n")
set(index 0)
set(entries "")
foreach(rel IN LISTS FILES)
  file(READ "${BASE}/${rel}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  file(APPEND "${OUTPUT}.tmp" "alignas(16) const unsigned char file_${index}[] = {\n${bytes}0};\n")
  string(APPEND entries "    {\"${rel}\", {reinterpret_cast<const char*>(file_${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(APPEND "${OUTPUT}.tmp" "const std::array<quillery::EmbeddedFile, ${index}> table{{\n${entries}}};\n}  // namespace\n\n")
file(APPEND "${OUTPUT}.tmp" "namespace quillery {\nstd::span<const EmbeddedFile> ${SYMBOL}() { return table; }\n}  // namespace quillery\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
