# host_files: the host's file handling (Standard MIDI Files in, float WAV files out).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
file(GLOB host_files_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/files/*.cpp)
add_library(host_files STATIC ${host_files_sources})
target_include_directories(host_files PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/files)
target_link_libraries(host_files PUBLIC PkgConfig::SNDFILE)
