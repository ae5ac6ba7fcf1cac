# The compiled-in configuration (config/) and the window program.
include(${CMAKE_SOURCE_DIR}/config/config.cmake)

# The page's files are stored Brotli-compressed and decompressed when served.
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
target_link_libraries(tally_core PUBLIC PkgConfig::BROTLI)

if(NOT TALLY_GUI)
  return()
endif()

pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)

# Embeds web/dist when the interface is built, else the stand-in page.
add_executable(tally-embed ${CMAKE_SOURCE_DIR}/src/shell/embed/embed_assets.cpp)
target_link_libraries(tally-embed PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)
set(TALLY_EMBEDDED ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
add_custom_target(tally_embed_assets
  COMMAND tally-embed ${TALLY_EMBEDDED} ${CMAKE_SOURCE_DIR}/web/dist ${CMAKE_SOURCE_DIR}/src/shell/minimal
  BYPRODUCTS ${TALLY_EMBEDDED}
  COMMENT "Embedding the page")

file(GLOB TALLY_SHELL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/*.cpp)
add_executable(tallyloom ${CMAKE_SOURCE_DIR}/src/main.cpp ${TALLY_SHELL_SOURCES} ${TALLY_EMBEDDED})
add_dependencies(tallyloom tally_embed_assets)
target_link_libraries(tallyloom PRIVATE tally_core PkgConfig::GTK)
