# quillotron-host editor in a real window: the host, and only the host, links the GTK driver.
function(quillotron_add_host_editor_window)
  if(TARGET quillotron-host AND TARGET quillotron_compat_gtk)
    target_sources(quillotron-host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/HostEditorWindow.cpp)
    target_link_libraries(quillotron-host PRIVATE quillotron_compat_gtk)
  endif()
endfunction()
cmake_language(DEFER CALL quillotron_add_host_editor_window)
