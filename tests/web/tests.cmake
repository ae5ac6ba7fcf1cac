# The page's tests: Vitest for pure functions and stores, and the frame in
# headless Chromium against the test host's HTTP mode (needs web/dist, which
# scripts/build.sh builds before CMake runs).
find_program(TALLY_NPM npm)
if(TALLY_NPM AND EXISTS ${CMAKE_SOURCE_DIR}/web/package.json)
  add_test(NAME web.unit
    COMMAND ${TALLY_NPM} run --silent test:unit
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/web)
  add_test(NAME web.frame
    COMMAND ${TALLY_NPM} run --silent test:e2e
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/web)
  set_tests_properties(web.frame PROPERTIES
    ENVIRONMENT "TALLY_TESTHOST=$<TARGET_FILE:tally-testhost>;TALLY_WEB_DIST=${CMAKE_SOURCE_DIR}/web/dist;TALLY_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots"
    TIMEOUT 600)
endif()
