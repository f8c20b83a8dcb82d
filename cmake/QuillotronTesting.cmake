# Helpers of the test suite (functions only; tests/CMakeLists.txt defines the targets they use:
# quillotron_test_pch, the precompiled headers, and tsan_tests).

# quillotron_test_sources(<executable>)
# Makes <executable> a test program: GoogleTest, the tests' include folder, the precompiled headers
# and the tests' compile options.
function(quillotron_test_sources executable)
  target_link_libraries(${executable} PRIVATE GTest::gtest GTest::gmock)
  target_include_directories(${executable} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${executable} PRIVATE ${QUILLOTRON_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${executable} REUSE_FROM quillotron_test_pch)
endfunction()

# quillotron_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable; its cases are registered with ctest one by one.
function(quillotron_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main)
  quillotron_test_sources(${T_NAME})
  # An empty LABELS value would take the next word as its value: name labels only when there are.
  set(properties ENVIRONMENT "QUILLOTRON_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${properties}
    DISCOVERY_TIMEOUT 60)
  if("tsan" IN_LIST T_LABELS)
    add_dependencies(tsan_tests ${T_NAME})
  endif()
endfunction()

# quillotron_add_test_dir(NAME <name> [DIRS <folders...>] LIBS <targets...>)
# All *_test.cpp files of the calling folder (or of the named folders below it) become the
# executable <name>; the *_tsan_test.cpp files (tests of threads sharing lock-free state) become
# <name>_tsan, labelled "tsan".
function(quillotron_add_test_dir)
  cmake_parse_arguments(T "" "NAME" "DIRS;LIBS" ${ARGN})
  set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  if(T_DIRS)
    list(TRANSFORM T_DIRS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE dirs)
  endif()
  list(TRANSFORM dirs APPEND /*_test.cpp OUTPUT_VARIABLE test_patterns)
  list(TRANSFORM dirs APPEND /*_tsan_test.cpp OUTPUT_VARIABLE tsan_patterns)
  file(GLOB all CONFIGURE_DEPENDS ${test_patterns})
  file(GLOB threaded CONFIGURE_DEPENDS ${tsan_patterns})
  set(plain ${all})
  if(threaded)
    list(REMOVE_ITEM plain ${threaded})
    quillotron_add_test(NAME ${T_NAME}_tsan SOURCES ${threaded} LIBS ${T_LIBS} LABELS tsan)
  endif()
  if(plain)
    quillotron_add_test(NAME ${T_NAME} SOURCES ${plain} LIBS ${T_LIBS})
  endif()
endfunction()

# quillotron_add_python_tests(SCRIPT <file.py> ARGS <arguments...> [PROPERTIES <properties...>])
# Each test method of the script's unittest classes becomes a ctest test of its own,
# <script name>.<class>.<method>, so that ctest spreads a long suite over the cores. The script
# takes ARGS first and then the unittest names it runs.
function(quillotron_add_python_tests)
  cmake_parse_arguments(P "" "SCRIPT" "ARGS;PROPERTIES" ${ARGN})
  get_filename_component(suite ${P_SCRIPT} NAME_WE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${P_SCRIPT})
  file(STRINGS ${P_SCRIPT} lines REGEX "^(class [A-Za-z0-9_]+\\(|    def test_[A-Za-z0-9_]+\\()")
  set(class "")
  foreach(line ${lines})
    if(line MATCHES "^class ([A-Za-z0-9_]+)\\(")
      set(class ${CMAKE_MATCH_1})
    elseif(line MATCHES "def (test_[A-Za-z0-9_]+)\\(")
      set(name ${suite}.${class}.${CMAKE_MATCH_1})
      add_test(NAME ${name}
        COMMAND ${Python3_EXECUTABLE} ${P_SCRIPT} ${P_ARGS} ${class}.${CMAKE_MATCH_1})
      if(P_PROPERTIES)
        set_tests_properties(${name} PROPERTIES ${P_PROPERTIES})
      endif()
    endif()
  endforeach()
endfunction()
