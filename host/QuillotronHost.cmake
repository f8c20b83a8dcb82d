# host_unit: one plug-in unit reached through a module's entry points (for the host and tests).
add_library(host_unit STATIC ${CMAKE_CURRENT_SOURCE_DIR}/HostedUnit.cpp)
target_include_directories(host_unit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(host_unit PUBLIC quillotron_compat ${CMAKE_DL_LIBS})

if(TARGET host_files)
  add_executable(quillotron-host
    ${CMAKE_CURRENT_SOURCE_DIR}/QuillotronHost.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HostOptions.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HostRender.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HostInfo.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HostInterrupt.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HostState.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HostStateText.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HostText.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HostUnitSetup.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HostValidate.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/HostMidiFile.cpp)
  target_link_libraries(quillotron-host PRIVATE host_unit host_files)
  target_compile_definitions(quillotron-host PRIVATE QUILLOTRON_HOST_VERSION="${PROJECT_VERSION}")
  set_target_properties(quillotron-host PROPERTIES INSTALL_RPATH "$ORIGIN/../${QUILLOTRON_INSTALL_DIR}")
  install(TARGETS quillotron-host RUNTIME DESTINATION bin)
  if(TARGET Quillotron)
    add_dependencies(quillotron-host Quillotron)
  endif()
endif()
