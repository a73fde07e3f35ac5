# End-to-end tests of apply.exe under wine, beside the Linux build (QVZ_LINUX_APPLY), every
# tests/windows/test_*.sh. console_probe runs the program and notes the console around it.
add_executable(console_probe ${CMAKE_CURRENT_LIST_DIR}/console_probe.cpp)
target_compile_options(console_probe PRIVATE ${QVZ_WARNINGS})
set(QVZ_LINUX_APPLY "" CACHE FILEPATH "The Linux build's program, for the Windows end-to-end tests")
if(QVZ_LINUX_APPLY)
  file(GLOB QVZ_WINDOWS_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/test_*.sh)
  foreach(script ${QVZ_WINDOWS_E2E_TESTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME e2e.${name}
             COMMAND bash ${script} $<TARGET_FILE:apply> $<TARGET_FILE:console_probe> ${QVZ_LINUX_APPLY})
    # 77: tmux or wine is missing, so the test could not run. One at a time: wine's console
    # under the load of a parallel run is slow enough to make the waits flaky.
    set_tests_properties(e2e.${name} PROPERTIES TIMEOUT 180 LABELS e2e SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
  endforeach()
endif()
