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
# The engine plays media through GStreamer and only recommends its plugins.
# Base and good play WebM (VP8/VP9, Vorbis/Opus), Ogg and MP3; libav plays
# H.264/AAC in MP4, which many pages offer alone, so without it their video
# is a black box with no message: these three are needed. Bad adds AV1 (which
# the sites that use it offer beside another format, after asking the engine
# what it plays) and gl the GL video sink: recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "fonts-ipafont-gothic | fonts-japanese-gothic, gstreamer1.0-plugins-bad, gstreamer1.0-gl")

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
