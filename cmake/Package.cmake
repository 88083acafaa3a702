# The Debian package: `cpack -G DEB` in a build folder (scripts/package does
# it from a clean one). Only what `cmake --install` puts is packed: the
# program and its desktop files, not the tests or the screenshot helper.
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "Korvane")
# Debian wants a maintainer's name and mail address; whoever builds the
# package for others puts theirs.
set(KORVANE_PACKAGE_MAINTAINER "Korvane maintainers <korvane@localhost>"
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
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-japanese-gothic")

include(CPack)
