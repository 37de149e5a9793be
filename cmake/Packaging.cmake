# Installation and the Debian package.
#
# `cmake --install` puts the program, its manual page, the builder's menu entry and icon and
# the README under the prefix, and nothing else. The package (CPack, `--target package` or
# scripts/package.sh) adds the copyright file and changelog that Debian requires.
if(NOT TARGET zizoduz)
    return()
endif()

include(GNUInstallDirs)
find_program(ZIZODUZ_GZIP gzip REQUIRED)

set(ZIZODUZ_PACKAGE_MAINTAINER "zizoduz maintainers <zizoduz@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# Compressed as Debian wants them: the strongest level, and no name or time stamp in the
# header so that two builds give the same bytes.
function(zizoduz_gzip source output)
    get_filename_component(name ${output} NAME_WLE)
    get_filename_component(dir ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${dir}/${name}
        COMMAND ${ZIZODUZ_GZIP} -9nf ${dir}/${name}
        DEPENDS ${source}
        VERBATIM)
endfunction()

set(ZIZODUZ_MAN_PAGE ${CMAKE_BINARY_DIR}/packaging/man/zizoduz.1.gz)
zizoduz_gzip(${CMAKE_SOURCE_DIR}/docs/zizoduz.1 ${ZIZODUZ_MAN_PAGE})

configure_file(packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog.in @ONLY)
set(ZIZODUZ_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/doc/changelog.gz)
zizoduz_gzip(${CMAKE_BINARY_DIR}/packaging/changelog.in ${ZIZODUZ_CHANGELOG})
add_custom_target(zizoduz_package_files ALL DEPENDS ${ZIZODUZ_MAN_PAGE} ${ZIZODUZ_CHANGELOG})

install(TARGETS zizoduz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${ZIZODUZ_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES data/zizoduz.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT program)
install(FILES data/zizoduz.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT program)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
# Only the package installs these: they describe the package, not the program.
install(FILES packaging/debian/copyright ${ZIZODUZ_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zizoduz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZIZODUZ_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build and apply patches for Orvento label printing")
# Lines of at most 80 characters, as the package tools show them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "One program builds patches for an installed Orvento label-printing product
and applies them. An administrator composes a patch in the builder window, or
builds one from a project file without a window, and gets a patch executable
that carries it. Started on a machine where Orvento is installed, the patch
merges settings into ovmain.ini, installs scripts and their library, places
label templates in template folders, copies client files and creates start
menu entries, for every chosen practice: with a wizard, or unattended from
scripts, with a dry run that reports every change without making it. The
document inside a patch executable can be extracted back to a file.")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZIZODUZ_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
# One package from both components.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program debian)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageDirModes.cmake)
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build[^/]*/" "/[.]cache/")
include(CPack)

# The package and the installed tree are checked on the build that ships: a sanitized program
# would bring the sanitizer runtimes into the package's dependencies.
if(ZIZODUZ_TESTS)
    add_dependencies(zizoduz_tests zizoduz_package_files)
    add_test(NAME package_data_files
             COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/data_files.sh ${CMAKE_SOURCE_DIR})
    set_tests_properties(package_data_files PROPERTIES LABELS package)
    if(NOT ZIZODUZ_SANITIZE AND NOT ZIZODUZ_TSAN)
        add_test(NAME package_deb
                 COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/deb_package.sh
                         ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
        add_test(NAME package_installed_program
                 COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/installed_program.sh
                         ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
        # Both install the build tree, which writes its install manifest there.
        set_tests_properties(package_deb package_installed_program PROPERTIES
                             LABELS package RESOURCE_LOCK zizoduz_install)
    endif()
endif()
