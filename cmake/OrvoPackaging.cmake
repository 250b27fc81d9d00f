# Installing and packaging.
#
# `cmake --install` puts orvo and lha64 into bin (lha64 beside orvo, where
# Orvo looks for it: the folder of its own executable), the .desktop file,
# the MIME package and the file managers' menu entries (resources/), the
# hicolor icons, the man pages and the package's copyright file and changelog
# (packaging/). `cpack` builds a .deb whose dependencies are the Debian
# packages of the shared libraries the binaries need (dpkg-shlibdeps), plus
# what Qt and the desktop load at run time.

# The icons, the man pages and the package's documents: packaging/.
add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The package's revision: Debian names the changelog of a package with one
# changelog.Debian.gz (packaging/debian/changelog, whose top entry must match).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_VENDOR "Orvo")
set(CPACK_PACKAGE_CONTACT "Orvo developers <orvo@orvo.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop archiver for LHA (LZH) archives")
# The long description, in lines that fit a terminal (dpkg shows them as they
# are written here); CPack puts the summary above it as the short line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Orvo opens, creates, fills and extracts LHA (LZH) archives in one window,
and converts them to and from ZIP. Dolphin and Nemo get Extract Here,
Extract To and Compress to LZH entries in their context menus.

It ships lha64, its own command-line LHA archiver, which can also be used
by hand.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so no library link names them: the xcb/wayland
# platform plugins, and the desktop's MIME database for the LHA document type.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, hicolor-icon-theme")
include(CPack)
