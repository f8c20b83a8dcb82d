# quillotron-params: prints the JSON description of the instrument's 89 parameters (`make demo`).
if(TARGET core_params)
  add_executable(quillotron-params ${CMAKE_CURRENT_SOURCE_DIR}/ParamsMain.cpp)
  target_link_libraries(quillotron-params PRIVATE engine)
endif()
