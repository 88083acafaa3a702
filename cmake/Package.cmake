# The Debian package: `cpack -G DEB` in a build folder (scripts/package does
# it from a clean one). Only what `cmake --install` puts is packed: the
# program and its desktop files, not the tests or the screenshot helper.
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "Korvane")
# Debian wants a maintainer's name and mail address; whoever builds the
# package for others puts theirs.
set(KORVANE_PACKAGE_MAINTAINER "The Korvane developers <developers@korvane.org>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${KORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web browser that works like a television set")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Korvane keeps 100 numbered channels, 00 to 99, each holding one web address.\n"
  "A keypad and up/down arrows pick a channel, a two-digit display shows it, and\n"
  "an address box with Go, back, forward and reload browses freely. The channels\n"
  "and the window's placement live in urls.txt and Korvane.ini in the folder it\n"
  "is started in.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY korvane)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # korvane_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the packages of the shared libraries the program
# actually links (dpkg-shlibdeps); WebKit's package brings its sandbox.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The rest comes from scripts/debian-packages, where a package the installed
# program needs says "Depends" or "Recommends" after its name (the media
# plug-ins, which the engine only recommends, and the fonts); the reasons
# are written there.
set(packages ${PROJECT_SOURCE_DIR}/scripts/debian-packages)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packages})
file(STRINGS ${packages} package_lines REGEX "^[^#\\[]")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "")
foreach(line IN LISTS package_lines)
  if(line MATCHES "^([^ \t]+)[ \t]+(Depends|Recommends)[ \t]*(.*)$")
    string(TOUPPER "${CMAKE_MATCH_2}" field)
    string(STRIP "${CMAKE_MATCH_1} ${CMAKE_MATCH_3}" entry)
    if(CPACK_DEBIAN_PACKAGE_${field})
      string(APPEND CPACK_DEBIAN_PACKAGE_${field} ", ")
    endif()
    string(APPEND CPACK_DEBIAN_PACKAGE_${field} "${entry}")
  endif()
endforeach()
if(NOT CPACK_DEBIAN_PACKAGE_DEPENDS)
  message(FATAL_ERROR "${packages} names no package the .deb depends on")
endif()

# What Debian wants of every package besides the program: the licence (MIT,
# "Expat" in Debian's names) in its copyright file, and the changelog,
# compressed without a time stamp. The maintainer signs the changelog.
set(doc ${CMAKE_INSTALL_DATADIR}/doc/korvane)
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${doc})
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/changelog)
add_custom_target(korvane-changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${doc})

include(CPack)
