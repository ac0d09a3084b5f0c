# The desktop entry and the program icon, so that `cmake --install` puts the
# reader into the desktop's application menus.
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/tavrelon.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 64 128)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/art/icon-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tavrelon.png)
endforeach()
