# Writes the release notes the "Novidades" entry of the Help menu opens: the section
# "## Changes by version" of the README, one "### VERSION" heading per version with its list of
# changes, as one HTML page.
#   cmake -DREADME=README.md -DOUTPUT=doc/Novidades.html -DVERSION=0.1.0 -P cmake/Novidades.cmake
file(READ "${README}" readme)
string(REPLACE "\r" "" readme "${readme}")
string(FIND "${readme}" "\n## Changes by version\n" inicio)
if(inicio EQUAL -1)
  message(FATAL_ERROR "${README} has no section \"## Changes by version\"")
endif()
string(SUBSTRING "${readme}" ${inicio} -1 secao)
string(SUBSTRING "${secao}" 1 -1 secao)
string(FIND "${secao}" "\n## " fim)
if(NOT fim EQUAL -1)
  string(SUBSTRING "${secao}" 0 ${fim} secao)
endif()

function(html_escape var text)
  string(REPLACE "\\;" ";" text "${text}")
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REGEX REPLACE "`([^`]*)`" "<code>\\1</code>" text "${text}")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# Lines become list items (a line that does not start with "- " continues the item before it).
string(REPLACE ";" "\\;" secao "${secao}")
string(REPLACE "\n" ";" linhas "${secao}")
set(corpo "")
set(item "")
set(lista_aberta FALSE)
set(versoes 0)
foreach(linha IN LISTS linhas)
  if(linha MATCHES "^### (.+)$")
    set(titulo "${CMAKE_MATCH_1}")
    if(NOT item STREQUAL "")
      html_escape(item "${item}")
      string(APPEND corpo "  <li>${item}</li>\n")
      set(item "")
    endif()
    if(lista_aberta)
      string(APPEND corpo "</ul>\n")
    endif()
    html_escape(titulo "${titulo}")
    string(APPEND corpo "<h2>Versão ${titulo}</h2>\n<ul>\n")
    set(lista_aberta TRUE)
    math(EXPR versoes "${versoes} + 1")
  elseif(linha MATCHES "^- (.*)$")
    if(NOT item STREQUAL "")
      html_escape(item "${item}")
      string(APPEND corpo "  <li>${item}</li>\n")
    endif()
    set(item "${CMAKE_MATCH_1}")
  elseif(linha MATCHES "^ +(.+)$" AND NOT item STREQUAL "")
    string(APPEND item " ${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT item STREQUAL "")
  html_escape(item "${item}")
  string(APPEND corpo "  <li>${item}</li>\n")
endif()
if(lista_aberta)
  string(APPEND corpo "</ul>\n")
endif()
if(versoes EQUAL 0)
  message(FATAL_ERROR "${README}: \"## Changes by version\" lists no version")
endif()

file(WRITE "${OUTPUT}.tmp" "<!DOCTYPE html>
<html lang=\"pt-BR\">
<head>
<meta charset=\"utf-8\">
<title>Novidades do Orbenta</title>
<style>body { font-family: sans-serif; max-width: 50em; margin: 2em auto; } code { background: #eee; }</style>
</head>
<body>
<h1>Novidades do Orbenta</h1>
<p>Versão instalada: ${VERSION}</p>
${corpo}</body>
</html>
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
