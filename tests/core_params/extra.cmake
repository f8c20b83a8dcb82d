# A locale whose decimal separator is a comma, compiled into the build folder (no root needed),
# for the tests that check numbers are written and read with '.' whatever the process locale.
set(comma_locale_dir ${CMAKE_CURRENT_BINARY_DIR}/locales)
add_custom_command(OUTPUT ${comma_locale_dir}/de_DE.UTF-8/LC_NUMERIC
  COMMAND ${CMAKE_COMMAND} -E make_directory ${comma_locale_dir}
  COMMAND localedef -i de_DE -f UTF-8 ${comma_locale_dir}/de_DE.UTF-8 || true
  COMMENT "Compiling the de_DE.UTF-8 locale for the tests")
add_custom_target(core_params_comma_locale DEPENDS ${comma_locale_dir}/de_DE.UTF-8/LC_NUMERIC)
add_dependencies(core_params_tests core_params_comma_locale)
target_compile_definitions(core_params_tests PRIVATE QUILLOTRON_TEST_LOCALE_DIR="${comma_locale_dir}")

# The JSON description must parse with an independent parser.
add_executable(core_params_json_sample json_sample_main.cpp)
target_link_libraries(core_params_json_sample PRIVATE core_params)
target_include_directories(core_params_json_sample PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(core_params_json_sample PRIVATE QUILLOTRON_TEST_LOCALE_DIR="${comma_locale_dir}")
add_dependencies(core_params_json_sample core_params_comma_locale)
add_test(NAME ParamJson.ParsesWithPythonJson
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/check_json.py $<TARGET_FILE:core_params_json_sample>)
