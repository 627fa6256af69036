# The layers of ombrelta-design depend one way: the front ends (cli/, python/, web/) on the engine
# interface (engine/), the engine on the drawing library and the numerical libraries, those on
# nothing above them. Fails naming every include that reaches upwards. Run with -DROOT=<source>.
set(rules
  "engine|cli/ python/ web/"
  "drawing|cli/ python/ web/ engine/"
  "geometry|cli/ python/ web/ engine/ drawing/ complete/ antenna/ mesh/ pattern/"
  "complete|cli/ python/ web/ engine/ drawing/"
  "antenna|cli/ python/ web/ engine/ drawing/"
  "mesh|cli/ python/ web/ engine/ drawing/"
  "pattern|cli/ python/ web/ engine/ drawing/"
  "lexical|cli/ python/ web/ engine/ drawing/ geometry/"
  "python|cli/"
  "web|cli/ python/")
set(faults "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" fields "${rule}")
  list(GET fields 0 folder)
  list(GET fields 1 above)
  string(REPLACE " " ";" above "${above}")
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cc")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      foreach(up IN LISTS above)
        if(line MATCHES "^#include \"${up}")
          file(RELATIVE_PATH shown "${ROOT}" "${source}")
          string(APPEND faults "  ${shown}: ${line}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "includes that reach up a layer:\n${faults}")
endif()
