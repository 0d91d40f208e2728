# Fails when a folder includes what the layering forbids: Qt outside picture/ and gui/, or a lower
# folder reaching up into a higher one (core <- sun, sky, host <- cad, dxf <- regulation <- app <-
# picture <- gui, with sun/ and sky/ apart and cad/ and dxf/ apart), or a room of app/ reaching
# up into a later one (settings <- window <- script <- cli), or a computation (core/, sun/, sky/,
# regulation/) naming a control of the window.
set(forbidden_core "cad/|app/|picture/|gui/|sun/|sky/|host/|dxf/|regulation/")
set(forbidden_sun "cad/|app/|picture/|gui/|sky/|dxf/|regulation/")
set(forbidden_sky "cad/|app/|picture/|gui/|sun/|dxf/|regulation/")
set(forbidden_host "cad/|app/|picture/|gui/|sun/|sky/|dxf/|regulation/")
set(forbidden_cad "app/|picture/|gui/|sun/|sky/|dxf/|regulation/")
set(forbidden_dxf "cad/|app/|picture/|gui/|sun/|sky/|regulation/")
set(forbidden_regulation "cad/|dxf/|app/|picture/|gui/")
set(forbidden_app "picture/|gui/")
set(forbidden_picture "gui/")
# Within app/: the window model knows no session or command, the script runner no command.
set(forbidden_app/window "app/script/|app/cli/")
set(forbidden_app/script "app/cli/")
set(problems "")
foreach(dir core sun sky host cad dxf regulation app app/window app/script picture)
  file(GLOB_RECURSE sources "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      if(NOT dir STREQUAL "picture" AND
         (line MATCHES "#[ \t]*include[ \t]*[<\"]Q[A-Za-z]" OR line MATCHES "[<\"]Qt[A-Za-z]*/"))
        string(APPEND problems "${source}: Qt outside picture/ and gui/: ${line}\n")
      elseif(line MATCHES "#[ \t]*include[ \t]*\"(${forbidden_${dir}})")
        string(APPEND problems "${source}: ${dir}/ must not include: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
# The computations take typed site conditions and report neutral events; the window's controls,
# its GB_ fields and label names are app/'s and gui/'s business alone.
foreach(dir core sun sky regulation)
  file(GLOB_RECURSE computation_sources "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.cpp")
  foreach(source ${computation_sources})
    file(STRINGS "${source}" named
         REGEX "(Edit|Button|CheckBox|RadioGroup|StringGrid|UpDown|Label|ProgressBar)[0-9]|GB_[A-Za-z]")
    foreach(line ${named})
      string(APPEND problems "${source}: ${dir}/ names a control of the window: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
