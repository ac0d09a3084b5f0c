# A Debian package of the reader: `cpack -G DEB` in the release build folder
# writes tavrelon_<version>_<arch>.deb, which `apt install ./tavrelon_*.deb`
# installs with what it needs (the Qt libraries it links, found by
# dpkg-shlibdeps, and Qt's platform plugins, which it loads at run time).
set(CPACK_PACKAGE_NAME tavrelon)
set(CPACK_PACKAGE_VERSION ${TAVRELON_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "Kestrovan")
set(CPACK_PACKAGE_CONTACT "${TAVRELON_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for a yearly Hebrew almanac")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tavrelon opens the lesson of today's Hebrew date from a yearly almanac\n"
    "whose 163 lessons travel inside the program, lays out mixed Hebrew and\n"
    "English text, and keeps the reader's place between runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "culmus, qt6-wayland")
if(DEFINED TAVRELON_HOME_PAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAVRELON_HOME_PAGE}")
endif()
include(CPack)
