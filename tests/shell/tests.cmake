# End-to-end runs of the real window under a private X server and session
# bus, driven by WebKitWebDriver (tests/shell/harness.py).
if(TARGET tallyloom)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_executable(tally-fake-portal ${CMAKE_CURRENT_LIST_DIR}/fake_portal.cpp)
  target_link_libraries(tally-fake-portal PRIVATE PkgConfig::GTK)
  foreach(group WindowTest RestartTest StartTest ColorSchemeTest FlowTest)
    add_test(NAME shell.${group}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/test_window.py ${group})
    set_tests_properties(shell.${group} PROPERTIES TIMEOUT 300 ENVIRONMENT
      "TALLY_PROGRAM=$<TARGET_FILE:tallyloom>;TALLY_FAKE_PORTAL=$<TARGET_FILE:tally-fake-portal>")
  endforeach()
endif()
