# Initial cache for the Windows cross build (cmake -C): the one place where the parts that
# need what the MinGW prefix lacks (QtNetwork, Qt Multimedia, libcurl, CUPS...) are turned off.
set(KORVEL_BUILD_BENCH OFF CACHE BOOL "")
set(CMAKE_BUILD_TYPE Release CACHE STRING "")
# Tests and the build's own helper programs run under wine through this.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh CACHE FILEPATH "")
# libphonenumber and libcurl (numbers are checked by a plain rule; no e-mail) and Qt Multimedia
# (no camera; photos come from files) are not in the prefix.
set(KORVEL_WITH_PHONENUMBER OFF CACHE BOOL "")
set(KORVEL_WITH_CURL OFF CACHE BOOL "")
set(KORVEL_WITH_CAMERA OFF CACHE BOOL "")
