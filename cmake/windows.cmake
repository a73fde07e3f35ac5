# The Windows program: the same system and PC, with the Windows console host, the Windows
# file write and its own entry point. Statically linked, so that apply.exe needs nothing but
# the system's own DLLs. Included by the top level when cross-building for Windows, after
# cmake/layers.cmake. Its tests need GoogleTest built from its sources (QVZ_GTEST_SOURCE).

# GCC 12 at -O3 warns falsely (-Wrestrict) inside std::string; -O2, as the Linux build.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
add_link_options(-static)

add_executable(apply ${CMAKE_SOURCE_DIR}/program/main_windows.cpp ${CMAKE_SOURCE_DIR}/program/command_line.cpp)
target_link_libraries(apply PRIVATE qvz_app qvz_windows_host)
target_compile_options(apply PRIVATE ${QVZ_WARNINGS})
target_compile_definitions(apply PRIVATE QVZ_VERSION="${PROJECT_VERSION}")
set_target_properties(apply PROPERTIES QVZ_OWN_HEADERS "program/command_line.h;program/run_system.h" QVZ_LAYERS_BELOW "qvz_app;qvz_windows_host")
qvz_guard_includes(apply)
install(TARGETS apply RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
