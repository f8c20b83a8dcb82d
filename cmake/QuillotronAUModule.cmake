# quillotron_add_au_module(NAME <name> SOURCES <files...> LIBS <targets...> IDENTIFIER <bundle id>
#                          [RESOURCES <folders...>])
# A plug-in module as a host loads it: the shared object <name>.component/Contents/MacOS/<name>
# in the build tree, exporting exactly <name>_Entry and <name>_Factory, with the bundle's
# Info.plist and a Resources folder beside it, holding the contents of the RESOURCES folders.
function(quillotron_add_au_module)
  cmake_parse_arguments(M "" "NAME;IDENTIFIER" "SOURCES;LIBS;RESOURCES" ${ARGN})
  set(bundle ${CMAKE_BINARY_DIR}/${M_NAME}.component)
  add_library(${M_NAME} MODULE ${M_SOURCES})
  target_link_libraries(${M_NAME} PRIVATE ${M_LIBS})

  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}.exports)
  file(WRITE ${exports} "{\n  global: ${M_NAME}_Entry; ${M_NAME}_Factory;\n  local: *;\n};\n")
  set_target_properties(${M_NAME} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${M_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${bundle}/Contents/MacOS
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${exports})
  # Everything but the two entry points stays inside the module, and its own copies of the
  # framework bind to themselves, whatever the host has loaded.
  target_link_options(${M_NAME} PRIVATE
    -Wl,--version-script=${exports} -Wl,--no-undefined -Wl,-Bsymbolic)

  file(MAKE_DIRECTORY ${bundle}/Contents/Resources)
  # Each resource file is copied when it changes, whether or not the module is relinked.
  set(copies "")
  foreach(folder ${M_RESOURCES})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
    foreach(source ${files})
      file(RELATIVE_PATH relative ${folder} ${source})
      set(copy ${bundle}/Contents/Resources/${relative})
      add_custom_command(OUTPUT ${copy} DEPENDS ${source}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy})
      list(APPEND copies ${copy})
    endforeach()
  endforeach()
  if(copies)
    add_custom_target(${M_NAME}_resources DEPENDS ${copies})
    add_dependencies(${M_NAME} ${M_NAME}_resources)
  endif()
  file(WRITE ${bundle}/Contents/Info.plist
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "  <key>CFBundleIdentifier</key><string>${M_IDENTIFIER}</string>\n"
    "  <key>CFBundleExecutable</key><string>${M_NAME}</string>\n"
    "  <key>CFBundleName</key><string>${M_NAME}</string>\n"
    "  <key>CFBundlePackageType</key><string>BNDL</string>\n"
    "  <key>CFBundleVersion</key><string>1.0.0</string>\n"
    "</dict>\n</plist>\n")
endfunction()
