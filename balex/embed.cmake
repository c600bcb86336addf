# Writes the extractor image IMAGE as a C++ array into OUTPUT:
#   cmake -DIMAGE=... -DOUTPUT=... -P embed.cmake
file(READ ${IMAGE} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
       bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
     "// Generated from the extractor image at build time.\n"
     "#include \"balex/verto_image.h\"\n\n"
     "alignas(16) const unsigned char verto_image[] = {\n${bytes}\n};\n"
     "const size_t verto_image_size = ${size};\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
