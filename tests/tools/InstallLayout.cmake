# Installs the build into a scratch prefix and checks what lands where, then runs the
# installed launcher against a stand-in program to see which working directory it picks.
# Arguments: -DBUILD_DIR=<build> -DSCRATCH=<empty dir to use> -DWITH_PNG=<0|1>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/usr)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(expected
  bin/housingfund bin/housingfund-launch bin/housingfund-demo bin/housingfund-backup bin/housingfund-journal
  share/applications/housingfund.desktop
  share/icons/hicolor/scalable/apps/housingfund.svg
  share/doc/housingfund/README.md share/doc/housingfund/data-files.md
  share/doc/housingfund/screenshots share/man/man1/housingfund-backup.1.gz)
if(WITH_PNG)
  list(APPEND expected share/icons/hicolor/64x64/apps/housingfund.png)
endif()
foreach(path IN LISTS expected)
  if(NOT EXISTS ${prefix}/${path})
    message(SEND_ERROR "not installed: ${path}")
  endif()
endforeach()

file(STRINGS ${prefix}/share/applications/housingfund.desktop entry)
foreach(line "Exec=housingfund-launch" "Icon=housingfund" "Categories=Office;Finance;" "Type=Application")
  if(NOT line IN_LIST entry)
    message(SEND_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()

# The stand-in tells where it was started and with what.
file(WRITE ${prefix}/bin/housingfund "#!/bin/sh\npwd > \"$HOME/started\"\necho \"$*\" >> \"$HOME/started\"\n")
file(CHMOD ${prefix}/bin/housingfund PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(home ${SCRATCH}/home)

function(launch expected_dir expected_args)
  file(REMOVE ${home}/started)
  execute_process(COMMAND env HOME=${home} PATH=/usr/bin:/bin ${prefix}/bin/housingfund-launch ${ARGN}
                  WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${home}/started)
    message(SEND_ERROR "launcher ${ARGN}: exit ${rc}, program not started")
    return()
  endif()
  file(STRINGS ${home}/started started)
  list(GET started 0 dir)
  if(NOT dir STREQUAL expected_dir)
    message(SEND_ERROR "launcher ${ARGN}: started in ${dir}, not ${expected_dir}")
  endif()
  list(LENGTH started lines)
  set(args "")
  if(lines GREATER 1)
    list(GET started 1 args)
  endif()
  if(NOT args STREQUAL expected_args)
    message(SEND_ERROR "launcher ${ARGN}: program got '${args}', not '${expected_args}'")
  endif()
endfunction()

# the desktop entry's call: ~/housing-fund, made when missing
launch(${home}/housing-fund "")
# a directory of the user's choice, relative to where it is called; the rest goes to the program
launch(${SCRATCH}/other/fund "-platform offscreen" other/fund -platform offscreen)
