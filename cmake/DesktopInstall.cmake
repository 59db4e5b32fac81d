# Installing the game like a desktop program: `cmake --install` puts the
# executable, its menu entry, icons, AppStream metainfo and the fonts'
# licences under the GNU directories, and `cpack -G DEB` in the build folder
# packs the same files into a Debian package.

# The one application id: the desktop entry, the icons and the metainfo are
# all named after it.
set(BRIMBLEFROST_APP_ID org.brimblefrost.Brimblefrost)
set(BRIMBLEFROST_EXECUTABLE brimblefrost)
set(BRIMBLEFROST_VERSION 1.0.0)
set(BRIMBLEFROST_RELEASE_DATE 2026-12-15)
# The game's own code carries no licence grant yet; the fonts are OFL.
set(BRIMBLEFROST_PROJECT_LICENSE "LicenseRef-proprietary AND OFL-1.1")
set(BRIMBLEFROST_HOMEPAGE "https://brimblefrost.org" CACHE STRING
    "The game's web home: the package's homepage and the base of the metainfo's screenshot")
set(BRIMBLEFROST_ICON_SIZES 32 48 64 128 256)

# Documentation goes under the package's name, not the CMake project's.
set(CMAKE_INSTALL_DOCDIR share/doc/${BRIMBLEFROST_EXECUTABLE} CACHE PATH "Documentation")
include(GNUInstallDirs)

# Assertion messages name sources relative to the source tree, so the
# installed executable holds no path of the machine that built it.
foreach(target ${GAME_LIBRARIES} brimblefrost)
  target_compile_options(${target} PRIVATE -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
endforeach()

set(DESKTOP_SOURCE ${CMAKE_SOURCE_DIR}/assets/desktop)
set(DESKTOP_GEN ${CMAKE_BINARY_DIR}/desktop)
configure_file(${DESKTOP_SOURCE}/brimblefrost.desktop.in
               ${DESKTOP_GEN}/${BRIMBLEFROST_APP_ID}.desktop @ONLY)
configure_file(${DESKTOP_SOURCE}/brimblefrost.metainfo.xml.in
               ${DESKTOP_GEN}/${BRIMBLEFROST_APP_ID}.metainfo.xml @ONLY)

install(TARGETS brimblefrost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DESKTOP_GEN}/${BRIMBLEFROST_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${DESKTOP_GEN}/${BRIMBLEFROST_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size ${BRIMBLEFROST_ICON_SIZES})
  install(FILES ${DESKTOP_SOURCE}/icons/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${BRIMBLEFROST_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/fonts/LeckerliOne-LICENSE.txt
              ${CMAKE_SOURCE_DIR}/assets/fonts/Quicksand-LICENSE.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package.  Its dependencies are worked out by dpkg-shlibdeps
# from the libraries the executable links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${BRIMBLEFROST_EXECUTABLE})
set(CPACK_PACKAGE_VERSION ${BRIMBLEFROST_VERSION})
set(CPACK_PACKAGE_VENDOR "The Brimblefrost! developers")
set(CPACK_PACKAGE_CONTACT "The Brimblefrost! developers <developers@brimblefrost.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build a snowman against the clock before the fireballs melt it")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A one-level desktop arcade game: roll, jump and throw snowballs while a\n\
glowing helper catches the snowflakes that grow the snowman, and put out the\n\
fireballs that melt it.  Needs an OpenGL 4.6 driver.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BRIMBLEFROST_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(BRIMBLEFROST_TESTS)
  add_subdirectory(tests/install)
endif()
