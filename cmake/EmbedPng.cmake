# Turns PNG files into a C++ source that holds their bytes, so the program
# carries its icon in the executable.
#   cmake -DOUTPUT=file.cpp -DRESOURCE=name -DINPUTS="a.png;b.png" -P EmbedPng.cmake
set(source "// Made by EmbedPng.cmake from the icon images; do not edit.\n")
string(APPEND source "#include \"IconResource.h\"\n\n")
string(REPLACE "|" ";" INPUTS "${INPUTS}")
set(table "")
set(index 0)
foreach(input IN LISTS INPUTS)
  file(READ "${input}" bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND source "static const unsigned char image_${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${RESOURCE}\", image_${index}, sizeof image_${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND source "\nconst IconResource::Image IconResource::images[] = {\n${table}    {nullptr, nullptr, 0}};\n")
file(WRITE "${OUTPUT}.new" "${source}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
