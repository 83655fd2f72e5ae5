# The Debian package, made by `cpack` in a tree configured for the /usr prefix (see
# scripts/package.sh). Its dependencies come from the libraries the programs link
# (dpkg-shlibdeps), plus what Qt loads at run time rather than links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jorvane)
set(CPACK_PACKAGE_VENDOR "Harbex Studios")
set(CPACK_PACKAGE_CONTACT "Harbex Studios <support@harbex.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "skinned MP3 player with an MP3 and WAV converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Jorvane is a small desktop MP3 player with a picture skin. Its frameless\n"
    "window shows a clock, a seek bar, a scrolling title that can glow, stereo\n"
    "or mono and rate indicators, a volume bar and a running level meter. It\n"
    "shrinks to a one-line strip or hides behind an icon in the notification\n"
    "area, and registers itself as the program that opens MP3 files.\n"
    "\n"
    "It also encodes WAV files to MP3 and decodes MP3 files to WAV, in its own\n"
    "windows or with the jorvane-convert command.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.harbex.example/jorvane/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The skin's font is loaded, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse, qt6-wayland, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
