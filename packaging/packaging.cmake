# The manual page, the AppStream metainfo, the Debian documents, and the
# Debian package that `make deb` builds with CPack (cpack -G DEB).

# glarescope(6): docs/glarescope.6.in with the version and date filled in,
# compressed as Debian installs manual pages.
string(TIMESTAMP GLARESCOPE_MAN_DATE "%Y-%m-%d" UTC)
configure_file(${CMAKE_SOURCE_DIR}/docs/glarescope.6.in ${CMAKE_BINARY_DIR}/man/glarescope.6 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/glarescope.6.gz
  COMMAND gzip -9nf -k ${CMAKE_BINARY_DIR}/man/glarescope.6
  DEPENDS ${CMAKE_BINARY_DIR}/man/glarescope.6
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(glarescope_man ALL DEPENDS ${CMAKE_BINARY_DIR}/man/glarescope.6.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/glarescope.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/glarescope.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  RENAME io.github.glarescope.Glarescope.metainfo.xml)

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(glarescope_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glarescope)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glarescope)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Glarescope developers <glarescope@users.noreply.github.com>")
# MIT (Expat, as Debian names it): LICENSE, and its text again in the copyright file.
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time lens-flare demonstration with the ghosts of real lenses")
# The package's long description, one line of the control file per line here.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A light source ahead of a free-flying camera is tested against the view"
  "frustum and the depth buffer, and sixteen additive camera-facing sprites"
  "flare across the view when it is visible. A tumbling lit cylinder occludes"
  "it, a diagnostic overlay shows the numbers behind it, and a random maze"
  "grows one step per frame in four viewports beneath the flare scene."
  "."
  "Given a lens prescription (a double-Gauss, a Cooke triplet, a telephoto"
  "and a wide angle from published tables, or a lens file of one's own: TOML,"
  "a renderer's four-column lens table or a Zemax sequential file), it draws"
  "that lens's flare instead: every ghost its surfaces reflect twice, traced"
  "through the lens for the light's angle in every frame and shaped by its"
  "iris, which the keys and the mouse wheel stop down and open up, with the"
  "iris's diffraction star at the light. The lens's focal length, back focal"
  "distance and f-number are shown as it is read.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at the first screenshot, not linked, so dpkg-shlibdeps cannot see it:
# named here, from the version that has IMG_SavePNG_RW.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-image-2.0-0 (>= 2.0.5)")
include(CPack)
