add_executable(tallyloom ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(tallyloom PRIVATE tally_core)
