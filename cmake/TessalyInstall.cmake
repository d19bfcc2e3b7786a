# What `cmake --install` (and so the Debian package) puts on a system: the three programs,
# the desktop entry, the icon in the hicolor theme, the AppStream metainfo, the manual pages
# and the package's copyright and changelog. Tests and benchmarks install nothing.
#
# The target tessaly_installables builds exactly what is installed, so that a package can
# be made without building the tests.

include(GNUInstallDirs)

set(TESSALY_APP_ID org.tessaly.Tessaly)
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(compressed_dir ${PROJECT_BINARY_DIR}/packaging)

# gzip -n: no name or time stamp in the header, so that the same source gives the same file.
function(tessaly_compress source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
    COMMAND gzip -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()

set(programs tessaly tessaly-send tessaly-db)
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's version notes (.comment, .note) are of no use in an installed program;
# Debian's packaging tools remove them too.
foreach(program IN LISTS programs)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                  COMMAND_ERROR_IS_FATAL ANY)")
endforeach()

set(compressed_files "")
foreach(program IN LISTS programs)
  set(page ${compressed_dir}/${program}.1.gz)
  tessaly_compress(${packaging_dir}/man/${program}.1 ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  list(APPEND compressed_files ${page})
endforeach()

set(changelog ${compressed_dir}/changelog.gz)
tessaly_compress(${packaging_dir}/changelog ${changelog})
list(APPEND compressed_files ${changelog})
install(FILES ${packaging_dir}/copyright ${changelog}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tessaly)

install(FILES ${packaging_dir}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tessaly)
install(FILES ${packaging_dir}/${TESSALY_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_dir}/${TESSALY_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_dir}/icons/${TESSALY_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128 256)
  install(FILES ${packaging_dir}/icons/${size}x${size}/${TESSALY_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

add_custom_target(tessaly_installables ALL DEPENDS ${compressed_files})
add_dependencies(tessaly_installables ${programs})
