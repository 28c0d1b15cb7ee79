# The Debian package: `cpack -G DEB` in a build folder makes
# tessivar_VERSION_ARCH.deb of everything `cmake --install` installs, under
# /usr. Its dependencies are the shared libraries the programs link
# (dpkg-shlibdeps) and the pieces loaded at run time that no link names.

set(CPACK_PACKAGE_NAME tessivar)
set(CPACK_PACKAGE_VENDOR "The Tessivar developers")
set(CPACK_PACKAGE_CONTACT "The Tessivar developers <maintainers@tessivar.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture browser for content sites")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessivar fetches the directory file and catalogues of a content site over
HTTP and shows its blocks, categories, pictures and movies in one animated
window; it browses local picture folders too. The package also has the
tools to publish, serve and sign a content site and the message server.")
# Installed programs are stripped; the build folder keeps the debug symbols.
set(CPACK_STRIP_FILES ON)

# Under /usr: src/app names this folder as one an installed program runs from.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt and GStreamer at run time: WebP and TIFF pictures, the
# movies' demuxers and decoders, and a font for the Chinese captions.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-image-formats-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
# More movie formats, Qt's Wayland platform (qt6-wayland: its plugins are not
# among the other platform plugins of qt6-qpa-plugins) and those others, and
# Qt's own texts in Chinese for its dialogs beside the designed window.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-libav, qt6-wayland, qt6-qpa-plugins, qt6-translations-l10n")

include(CPack)
