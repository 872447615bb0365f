# Writes OUT: a C++ table of the given text files (ROOT-relative names), so the binaries carry
# the schema and the run's scripts with them. Called at build time by add_custom_command.
set(body "")
set(entries "")
set(index 0)
foreach(file IN LISTS FILES)
  file(READ "${ROOT}/${file}" content)
  string(APPEND body "static const char k${index}[] = R\"devir_embed(${content})devir_embed\";\n")
  string(APPEND entries "  {\"${file}\", k${index}, sizeof k${index} - 1},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from the source tree; do not edit.\n#include \"shell/embedded_files.h\"\n\nnamespace devir {\nnamespace {\n${body}\nconst EmbeddedFile kFiles[] = {\n${entries}  {nullptr, nullptr, 0}};\n}  // namespace\n\nconst EmbeddedFile* EmbeddedFileTable() { return kFiles; }\n\n}  // namespace devir\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
