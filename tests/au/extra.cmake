# The test effect: a second plug-in on the binding, built as a module in its own bundle folder.
if(TARGET au)
  add_library(test_effect STATIC ${CMAKE_CURRENT_SOURCE_DIR}/TestEffect.cpp)
  target_link_libraries(test_effect PUBLIC au)
  quillotron_add_au_module(NAME TestEffect
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/TestEffectEntry.cpp
    LIBS test_effect
    IDENTIFIER com.fernwicket.audiounit.TestEffect)
endif()
if(TARGET au_tests)
  target_link_libraries(au_tests PRIVATE test_effect)
  add_dependencies(au_tests Quillotron TestEffect)
  target_compile_definitions(au_tests PRIVATE QUILLOTRON_BUILD_DIR="${CMAKE_BINARY_DIR}")
endif()

# quillotron-host as a user runs it.
if(TARGET quillotron-host AND Python3_Interpreter_FOUND)
  # Its shot opens the instrument's editor, whose fonts stay in fontconfig's configuration.
  quillotron_add_python_tests(SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/host_cli_test.py
    ARGS $<TARGET_FILE:quillotron-host> ${PROJECT_SOURCE_DIR}/resources/demo.mid
      ${CMAKE_BINARY_DIR}/TestEffect.component/Contents/MacOS/TestEffect
    PROPERTIES TIMEOUT 600
      ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/fontconfig-lsan.supp")
endif()

# The render path's allocations, counted by a replaced allocator: an executable of its own, so the
# replacement reaches no other test.
if(TARGET au_tests)
  # The allocator runs before main, while a sanitizer is still setting up: it is compiled as the
  # code under test is, never with the test sources' own options (unoptimised, every access of
  # its globals would be checked against shadow memory that is not there yet).
  add_library(au_allocation_counter OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/alloc/AllocationCounter.cpp)
  quillotron_add_test(NAME au_alloc_tests
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/alloc/RenderAllocations_test.cpp
    LIBS au quillotron_plugin test_effect au_allocation_counter ${CMAKE_DL_LIBS})
  target_include_directories(au_alloc_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
