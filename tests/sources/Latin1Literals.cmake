# Fails on a literal with characters outside ASCII given to QLatin1String, QLatin1Char,
# QLatin1StringView or the _L1 suffix: Latin-1 reads UTF-8 source bytes as other letters,
# so such a literal never equals the text it shows. Prints every offending line.
# Run as: cmake -DROOT=<source folder> -P Latin1Literals.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(folders src tools tests bench)
set(globs)
foreach(folder IN LISTS folders)
  foreach(ext cpp h hpp inl)
    list(APPEND globs "${ROOT}/${folder}/*.${ext}")
  endforeach()
endforeach()
file(GLOB_RECURSE files ${globs})

# A literal opened right after one of the Latin-1 wrappers, or closed by _L1, with a byte
# that is not printable ASCII before it closes.
set(printable "[] !#-&(-[^-~]")
set(wrapped "QLatin1(String|StringView|Char)[ \t]*[({][ \t]*(u8)?[\"'](${printable}|\\\\.)*[^\"'\\\\ -~\t\r\n]")
set(inside "[^\"'\\\\\n]")
set(suffixed "[\"'](${inside}|\\\\.)*[^\"'\\\\ -~\t\r\n](${inside}|\\\\.)*[\"']_L1")

set(found 0)
foreach(file IN LISTS files)
  file(READ "${file}" text)
  if(NOT text MATCHES "${wrapped}" AND NOT text MATCHES "${suffixed}")
    continue()
  endif()
  # Line by line only where something was found; a ';' must not split a line.
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "${wrapped}" OR line MATCHES "${suffixed}")
      file(RELATIVE_PATH shown "${ROOT}" "${file}")
      message("${shown}:${number}: ${line}")
      math(EXPR found "${found} + 1")
    endif()
  endforeach()
endforeach()

if(found GREATER 0)
  message(FATAL_ERROR "${found} literal(s) with letters outside ASCII in a Latin-1 wrapper; "
                      "use QStringLiteral or u\"...\"_s")
endif()
list(LENGTH files checked)
message(STATUS "${checked} files checked")
