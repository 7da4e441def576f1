# Packages made by CPack from the install rules: a .deb on Linux (scripts/package-deb).
set(ORVA_PACKAGE_MAINTAINER "ORVA developers <orva@example.org>"
    CACHE STRING "Who the package names as its maintainer")

# Making a package builds only what it ships (the packaging script builds orva and orva-cli
# first), not every test and benchmark.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME orva)
set(CPACK_PACKAGE_VENDOR "ORVA")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORVA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop assistant for people who write Malay")
set(CPACK_PACKAGE_DESCRIPTION
    "ORVA is one chat window, and a terminal front end (orva-cli), that takes typed commands
in Malay to act on the PC, asks for typed confirmation before anything that can lose work,
keeps an audit log, and answers questions from local and remote sources, spoken aloud.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The build keeps its debug information; the package does not need it.
set(CPACK_STRIP_FILES ON)

if(UNIX)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVA_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The linked libraries come from dpkg-shlibdeps. Named here: libcurl, which the program loads on
  # first use (orva/net/curl_api.cpp) and dpkg-shlibdeps cannot see, and the programs the shipped
  # scripts run: the offline Malay voice (speak_espeak), the player of the online voice's files
  # (play_audio).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4, espeak-ng, mpg123")
  # Opening files and sites (xdg-open) and the trash and desktop entries (gio); without them those
  # commands fail with their own message, the rest works.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libglib2.0-bin")
endif()

include(CPack)
