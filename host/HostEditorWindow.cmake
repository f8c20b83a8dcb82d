# quillotron-host editor in a real window: the host, and only the host, links the GTK driver.
function(quillotron_add_host_editor_window)
  if(TARGET quillotron-host AND TARGET quillotron_compat_gtk)
    target_sources(quillotron-host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/HostEditorWindow.cpp)
    # GLib for the application's name, which titles the windows.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(HOST_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
    target_link_libraries(quillotron-host PRIVATE quillotron_compat_gtk PkgConfig::HOST_GLIB)
  endif()
endfunction()
cmake_language(DEFER CALL quillotron_add_host_editor_window)
