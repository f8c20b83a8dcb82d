# quillotron-host editor: its sources join the host once the host's targets exist (this file is
# read before the host's own), and the view lookup joins the unit library for the tests.
function(quillotron_add_host_editor)
  if(TARGET host_unit)
    target_sources(host_unit PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/HostEditorView.cpp)
  endif()
  if(TARGET quillotron-host)
    target_sources(quillotron-host PRIVATE
      ${CMAKE_CURRENT_SOURCE_DIR}/HostEditor.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/HostEditorOptions.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/HostEditorScript.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/HostMeasureRedraw.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/HostPng.cpp)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(HOST_PNG REQUIRED IMPORTED_TARGET libpng)
    target_link_libraries(quillotron-host PRIVATE PkgConfig::HOST_PNG)
  endif()
endfunction()
cmake_language(DEFER CALL quillotron_add_host_editor)
