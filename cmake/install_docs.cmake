# The reader's manual page and, under /usr/share/doc/tavrelon, the Debian
# copyright file (machine-readable, carrying NOTICE whole) and changelog.
# Policy wants the manual page and the changelog compressed with gzip -9n:
# no name or time stamp in the header, so the same input gives the same
# bytes and the package builds reproducibly.
set(TAVRELON_CONTACT "Tavrelon developers <tavrelon@example.org>")
set(TAVRELON_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tavrelon)
set(package_sources ${PROJECT_SOURCE_DIR}/resources/package)
set(package_out ${PROJECT_BINARY_DIR}/package)

# The copyright file's header comment is NOTICE, as the format's
# continuation lines: each line indented by one space, an empty one " .".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/NOTICE)
file(READ ${PROJECT_SOURCE_DIR}/NOTICE TAVRELON_NOTICE)
string(REGEX REPLACE "\n+$" "" TAVRELON_NOTICE "${TAVRELON_NOTICE}")
string(REPLACE "\n" "\n " TAVRELON_NOTICE " ${TAVRELON_NOTICE}")
string(REPLACE "\n \n" "\n .\n" TAVRELON_NOTICE "${TAVRELON_NOTICE}")
string(REPLACE "\n \n" "\n .\n" TAVRELON_NOTICE "${TAVRELON_NOTICE}")
configure_file(${package_sources}/copyright.in ${package_out}/copyright @ONLY)
configure_file(${package_sources}/tavrelon.1.in ${package_out}/tavrelon.1 @ONLY)

find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${package_out}/changelog.gz ${package_out}/tavrelon.1.gz
    COMMAND ${GZIP} -9nc ${package_sources}/changelog > ${package_out}/changelog.gz
    COMMAND ${GZIP} -9nc ${package_out}/tavrelon.1 > ${package_out}/tavrelon.1.gz
    DEPENDS ${package_sources}/changelog ${package_out}/tavrelon.1
    COMMENT "Compressing the changelog and the manual page"
    VERBATIM)
add_custom_target(package_docs ALL DEPENDS ${package_out}/changelog.gz ${package_out}/tavrelon.1.gz)

install(FILES ${package_out}/tavrelon.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Tavrelon packages itself (the package's version has no Debian revision),
# so its Debian changelog is the package's changelog and, as policy says of
# such a package, is installed as changelog.gz.
install(FILES ${package_out}/copyright ${package_out}/changelog.gz DESTINATION ${TAVRELON_DOC_DIR})
