# The Debian package, made by CPack from the install rules (cmake/TessalyInstall.cmake):
#   cpack -G DEB --config <build>/CPackConfig.cmake   (scripts/package does this)
# Dependencies are found by dpkg-shlibdeps from the programs' shared libraries. No
# maintainer scripts: removing the package leaves the settings file (which the program
# writes) and every database alone.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tessaly developers <maintainers@tessaly.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bulk e-mail sender for client lists in Access databases")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Tessaly sends one personalised e-mail to each of many clients. The clients\n"
  "(a full name and an e-mail address each) and the outgoing-mail settings live\n"
  "in a Microsoft Access database file (.mdb), which Tessaly reads and writes with\n"
  "its own engine: no Access, no ODBC driver and no Windows are needed.\n"
  ".\n"
  "A mailing has a subject, a plain-text body with the placeholders [FULLNAME],\n"
  "[DATE] and [TIME], and optional attachments. Tessaly connects once to the SMTP\n"
  "server, optionally over TLS and with a login, and sends every chosen client a\n"
  "message addressed to that client alone, listing the addresses that failed.\n"
  ".\n"
  "The package holds the desktop program, tessaly-send, which runs a mailing from\n"
  "a shell, and tessaly-db, which creates, reads and checks database files.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries dpkg-shlibdeps finds: the icon theme whose folders the program's icons
# go into (absent with --no-install-recommends otherwise), Qt's SVG icon engine, a plugin
# loaded at run time that draws the windows' pictures (SVG, compiled in) and that no library
# of the program links, and a Secret Service provider for the OAuth 2.0 sign-in, which keeps
# its grant in the desktop keyring.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "hicolor-icon-theme, libqt6svg6")
# The desktop's own file dialogs: the file chooser portal with a desktop's backend (the
# program asks it over D-Bus), and Qt's GTK platform theme, whose GTK dialog Qt shows where
# no portal runs on a GTK desktop.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
  "gnome-keyring | keepassxc | kwalletmanager, xdg-desktop-portal, xdg-desktop-portal-gtk | xdg-desktop-portal-kde | xdg-desktop-portal-gnome, qt6-gtk-platformtheme")
# xdg-open hands the sign-in page to the person's browser; without it the sign-in falls back
# to a code on another device, or to an address to open by hand.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The package holds only what the install rules name; nothing of the tests.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")

include(CPack)
