# Fails when a folder includes what the layering forbids, or a computation names a control of the
# window. The layers, lowest first: core/; host/ on core/; sun/, sky/, cad/ and dxf/ side by side on
# core/ and host/; regulation/ on sun/ and sky/; app/ on all of these, its rooms in the order
# settings <- window <- script <- cli; picture/ on app/; gui/ on everything. Qt only in picture/
# and gui/.
set(forbidden_core "cad/|app/|picture/|gui/|sun/|sky/|host/|dxf/|regulation/")
set(forbidden_sun "cad/|app/|picture/|gui/|sky/|dxf/|regulation/")
set(forbidden_sky "cad/|app/|picture/|gui/|sun/|dxf/|regulation/")
set(forbidden_host "cad/|app/|picture/|gui/|sun/|sky/|dxf/|regulation/")
set(forbidden_cad "app/|picture/|gui/|sun/|sky/|dxf/|regulation/")
set(forbidden_dxf "cad/|app/|picture/|gui/|sun/|sky/|regulation/")
set(forbidden_regulation "cad/|dxf/|app/|picture/|gui/")
set(forbidden_app "picture/|gui/")
set(forbidden_picture "gui/")
# Within app/: the settings know no window, the window model no session or command, the script
# runner no command.
set(forbidden_app/settings "app/window/|app/script/|app/cli/")
set(forbidden_app/window "app/script/|app/cli/")
set(forbidden_app/script "app/cli/")
set(problems "")
foreach(dir core host sun sky cad dxf regulation app app/settings app/window app/script picture)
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
