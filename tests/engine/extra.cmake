# The demo program's JSON must parse with an independent parser and describe all 89 parameters.
if(TARGET quillotron-params)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME engine.ParamsProgramPrintsValidJson
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_params_json.py
            $<TARGET_FILE:quillotron-params>)
endif()
