# Writes a C++ source fragment that holds files as byte arrays, so that data kept as
# ordinary files in the tree is built into the program without being pasted into code.
#   cmake -DOUT=<file.inc> -DPREFIX=<name prefix> -DFILES=<a;b;...> -P embed_files.cmake
# Each file <stem>.<ext> becomes `PREFIX<stem>Bytes` (unsigned char[]) and `PREFIX<stem>`
# (std::string_view over those bytes); characters of the stem that cannot be in a name
# become '_'.
set(text "// Generated from the files named below at build time; edit those, not this.\n")
foreach(file IN LISTS FILES)
  get_filename_component(stem "${file}" NAME_WE)
  string(MAKE_C_IDENTIFIER "${stem}" stem)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
  get_filename_component(name "${file}" NAME)
  string(APPEND text "// ${name}\n"
         "const unsigned char ${PREFIX}${stem}Bytes[${size} + 1] = {\n${bytes}0};\n"
         "const std::string_view ${PREFIX}${stem}{reinterpret_cast<const char*>(${PREFIX}${stem}Bytes), ${size}};\n")
endforeach()
# Only a changed text is written, so that an unchanged catalogue does not rebuild its user.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
