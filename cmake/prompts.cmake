# Embeds the AI prompt texts (src/ai/prompts/*.txt, byte for byte) into the
# generated header ai/prompts.hpp as std::string_view constants named after
# the files (period_en.txt gives ai::prompts::period_en).
file(GLOB TALLY_PROMPT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/ai/prompts/*.txt)
list(SORT TALLY_PROMPT_FILES)
set(_prompts "// Generated from src/ai/prompts/*.txt at configure time; edit those files.\n")
string(APPEND _prompts "#pragma once\n#include <string_view>\n\nnamespace ai::prompts {\n")
foreach(_file ${TALLY_PROMPT_FILES})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_file})
  get_filename_component(_name ${_file} NAME_WE)
  file(READ ${_file} _hex HEX)
  string(LENGTH "${_hex}" _len)
  math(EXPR _len "${_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," _bytes "${_hex}")
  string(APPEND _prompts "inline constexpr char ${_name}_bytes[] = {${_bytes}'\\0'};\n")
  string(APPEND _prompts "inline constexpr std::string_view ${_name}{${_name}_bytes, ${_len}};\n")
endforeach()
string(APPEND _prompts "}  // namespace ai::prompts\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/ai/prompts.hpp CONTENT "${_prompts}" @ONLY)
