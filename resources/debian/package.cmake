# CPack settings of the Debian package: `cpack -G DEB` in a build directory
# configured with CMAKE_INSTALL_PREFIX=/usr (tools/package.sh does both).
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "Korvel project")
set(CPACK_PACKAGE_CONTACT "${KORVEL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for Meridian in-game mail")
set(CPACK_PACKAGE_DESCRIPTION "\
Korvel is a small desktop reader for the in-game mail of the online game
Meridian. The game client saves every letter opened in its mail reader as a
text file in a mail directory. Korvel lists that directory off-line (number,
sender, subject, date), shows the letter clicked, prints it and deletes it
after asking. It remembers the mail directory in its settings file and never
talks to the game or its server.")

# The package installs where the build was configured to install, so that the
# paths written into the launcher and the menu entry hold.
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KORVEL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KORVEL_HOME_PAGE}")
# The libraries come from dpkg-shlibdeps. Besides them Korvel needs the
# Liberation fonts (the faces its windows fall back on) and Qt's platform
# plugins, without which it cannot open a window; Qt's GUI library only
# recommends those.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-qpa-plugins")

include(CPack)
