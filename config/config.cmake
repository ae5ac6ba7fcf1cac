# The program's compiled-in settings. Nothing here is read at run time: the
# values become constants of the generated header build_settings.hpp.

# Origin of the product's web site; the updater asks it for its manifest.
set(TALLY_UPDATE_BASE_URL "https://tallyloom.app" CACHE STRING "Origin that serves the update manifest")
# Base64 of the minisign public-key file that signs update packages.
set(TALLY_UPDATE_PUBKEY
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNjUzRENCQTIyNjQ3MEZDOApSV1RJRDBjbW9zczlaV3VENXJJYVpXUytCWXlqbnozWGFrRjA1UC9yc2I0dlNEVHJ2VjUzanA3eAo="
  CACHE STRING "Base64 of the minisign public key that signs updates")

configure_file(${CMAKE_SOURCE_DIR}/config/build_settings.hpp.in
  ${CMAKE_BINARY_DIR}/generated/build_settings.hpp @ONLY)
