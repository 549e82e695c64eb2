# Installs the build into a scratch DESTDIR and checks the tree: both
# programs, the desktop entry (valid, when desktop-file-validate is there),
# the icons, the manual page and the guides.
set(root "${SCRATCH}/root")
file(REMOVE_RECURSE "${SCRATCH}")
set(ENV{DESTDIR} "${root}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
  RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(expected
  usr/bin/sprite-strip-gui
  usr/bin/sprite-strip
  usr/share/applications/sprite-strip-gui.desktop
  usr/share/icons/hicolor/scalable/apps/sprite-strip-gui.svg
  usr/share/man/man1/sprite-strip.1
  usr/share/doc/sprite-strip-tool/user-guide.md
  usr/share/doc/sprite-strip-tool/command-line.md)
foreach(size 16 32 48 64 128 256)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/sprite-strip-gui.png)
endforeach()
foreach(file ${expected})
  if(NOT EXISTS "${root}/${file}")
    message(FATAL_ERROR "missing from the install tree: ${file}")
  endif()
endforeach()
file(READ "${root}/usr/share/applications/sprite-strip-gui.desktop" entry)
foreach(type image/png image/jpeg image/bmp image/gif)
  string(FIND "${entry}" "${type}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry does not open ${type}")
  endif()
endforeach()
# The installed programs run and name their version, without a display.
foreach(program sprite-strip-gui sprite-strip)
  execute_process(COMMAND "${root}/usr/bin/${program}" --version
    RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_QUIET)
  if(failed OR NOT said MATCHES "^${program} ${VERSION}")
    message(FATAL_ERROR "${program} --version said: ${said}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${root}/usr/share/applications/sprite-strip-gui.desktop"
    RESULT_VARIABLE invalid OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(invalid OR NOT said STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${said}")
  endif()
else()
  message(STATUS "desktop-file-validate not found: the entry's syntax was not checked")
endif()
message(STATUS "install tree complete")
