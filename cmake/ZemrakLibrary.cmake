# zemrak_library(<name> <source>... LINKS <library>...): a static library of src/. Headers
# are named from src/ ("table/TableDocument.h"), so every library hands that root on to
# those who link it, and links what it uses publicly.
function(zemrak_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS")
  add_library(${name} STATIC ${arg_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
endfunction()
