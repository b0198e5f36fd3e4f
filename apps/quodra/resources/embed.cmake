# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol -P embed.cmake: writes the bytes of
# INPUT as a C++ array NAME with its size, so the program carries the file inside it.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "// Made from ${INPUT} by embed.cmake at build time.\n#include <cstddef>\n#include <cstdint>\n\nextern const std::uint8_t ${NAME}[];\nextern const std::size_t ${NAME}_size;\nconst std::uint8_t ${NAME}[] = {\n${bytes}\n};\nconst std::size_t ${NAME}_size = ${size};\n")
