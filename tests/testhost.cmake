file(GLOB_RECURSE TALLY_TESTHOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/testhost/*.cpp)
add_executable(tally-testhost ${TALLY_TESTHOST_SOURCES})
target_link_libraries(tally-testhost PRIVATE tally_core)
set_target_properties(tally-testhost PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
