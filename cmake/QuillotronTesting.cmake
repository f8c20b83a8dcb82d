# quillotron_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable; its cases are registered with ctest one by one.
# Executables labelled "tsan" are also collected under the target tsan_tests (see `make tsan`).
add_custom_target(tsan_tests)

function(quillotron_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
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

# quillotron_add_test_dir(NAME <name> LIBS <targets...>)
# All *_test.cpp files of the calling folder become the executable <name>; the *_tsan_test.cpp
# files (tests of threads sharing lock-free state) become <name>_tsan, labelled "tsan".
function(quillotron_add_test_dir)
  cmake_parse_arguments(T "" "NAME" "LIBS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB threaded CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_tsan_test.cpp)
  set(plain ${all})
  if(threaded)
    list(REMOVE_ITEM plain ${threaded})
    quillotron_add_test(NAME ${T_NAME}_tsan SOURCES ${threaded} LIBS ${T_LIBS} LABELS tsan)
  endif()
  if(plain)
    quillotron_add_test(NAME ${T_NAME} SOURCES ${plain} LIBS ${T_LIBS})
  endif()
endfunction()
