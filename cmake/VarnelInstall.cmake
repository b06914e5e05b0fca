# `cmake --install <build> [--prefix <folder>]`: the program, its network module and its assets where
# it finds them from its own folder (<prefix>/<libdir>/varnel-pro, <prefix>/share/varnel-pro/assets), and on Linux what makes it the desktop's handler of
# song files: a desktop entry, the song file type (.vrn and .klv) and an icon for both.

install(TARGETS varnel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The update checks' network module, where the program looks for it from its own folder.
install(TARGETS varnel_https LIBRARY DESTINATION ${VARNEL_MODULES_BELOW_PREFIX})

# Each folder from where it really lies: the fonts folder may be a link to another checkout's fonts,
# and the install holds their files, not the link. The fonts' install stamp and other hidden files
# stay behind.
foreach(folder examples fonts help images licenses logo presets soundfonts)
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/assets/${folder})
        file(REAL_PATH ${CMAKE_SOURCE_DIR}/assets/${folder} source)
        install(DIRECTORY ${source}/ DESTINATION ${VARNEL_ASSETS_BELOW_PREFIX}/${folder} PATTERN ".*" EXCLUDE)
    endif()
endforeach()

if(UNIX AND NOT APPLE)
    set(packaging ${CMAKE_SOURCE_DIR}/packaging/linux)
    install(FILES ${packaging}/varnel-pro-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
            RENAME varnel-pro.xml)
    install(FILES ${packaging}/varnel-pro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    install(FILES ${packaging}/varnel-pro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
            RENAME application-x-varnel-song.svg)
    # The entry names the program by its full path, which is known only when the install runs
    # (--prefix may change it), so it is written then.
    install(CODE "set(VARNEL_DESKTOP_TEMPLATE \"${packaging}/varnel-pro.desktop.in\")
set(VARNEL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(VARNEL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
    install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
endif()
