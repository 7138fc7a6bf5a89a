# Shared build rules: every library and test of the program goes through these.

set(KORVEL_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
# Qt's QSKIP(message) leaves its macro's "..." empty, which clang's -Wpedantic reports.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND KORVEL_WARNINGS -Wno-gnu-zero-variadic-macro-arguments)
endif()
if(KORVEL_WERROR)
  list(APPEND KORVEL_WARNINGS -Werror)
endif()
set(KORVEL_DEFINES QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_FOREACH QT_NO_URL_CAST_FROM_STRING
                   QT_STRICT_ITERATORS)

# korvel_add_library(<target> SOURCES ... LIBS ...)
function(korvel_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${KORVEL_WARNINGS})
  target_compile_definitions(${target} PUBLIC ${KORVEL_DEFINES})
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
endfunction()

# korvel_add_test(<name> [ALSO_UNDER_C] SOURCES ... LIBS ... [LABELS ...]): a QtTest program run
# by ctest offscreen under the desk's Russian locale; ALSO_UNDER_C runs it a second time, as
# <name>_c, under the C locale, for what reads or writes numbers in files.
# Labels, for ctest -L/-LE: the test folder's name (data, documents, ...); gui for the folders
# of window tests; server when its sources use the test database, which also runs on the
# server KORVEL_TEST_PG names; and those given (slow).
function(korvel_add_test name)
  cmake_parse_arguments(ARG "ALSO_UNDER_C" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${KORVEL_WARNINGS})
  target_link_libraries(${name} PRIVATE korvel_testsupport Qt6::Test ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(labels ${ARG_LABELS})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  list(APPEND labels ${folder})
  if(folder IN_LIST KORVEL_GUI_TEST_FOLDERS)
    list(APPEND labels gui)
  endif()
  foreach(source ${ARG_SOURCES})
    file(STRINGS ${source} uses REGEX "TestDatabase|KORVEL_TEST_PG" LIMIT_COUNT 1)
    if(uses)
      list(APPEND labels server)
      break()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES labels)
  set(common QT_QPA_PLATFORM=offscreen KORVEL_SOURCE_DIR=${CMAKE_SOURCE_DIR} ${KORVEL_SANITIZER_ENV}
             ${KORVEL_WINE_ENV})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${common};LANG=ru_RU.UTF-8;LC_ALL=ru_RU.UTF-8" TIMEOUT 300
                       LABELS "${labels}")
  if(ARG_ALSO_UNDER_C)
    add_test(NAME ${name}_c COMMAND ${name})
    set_tests_properties(${name}_c PROPERTIES ENVIRONMENT "${common};LANG=C.UTF-8;LC_ALL=C.UTF-8" TIMEOUT 300
                         LABELS "${labels}")
  endif()
endfunction()

# The folders whose tests drive the program's windows (or several desks' windows and threads).
set(KORVEL_GUI_TEST_FOLDERS app settings reports multidesk)

# A sanitized build stops at the first finding; the leaks of the system libraries under Qt
# (fontconfig and the like) are suppressed by the list in tests/sanitizers.
set(KORVEL_SANITIZER_ENV "")
if(KORVEL_SANITIZE)
  set(KORVEL_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizers/lsan.supp:print_suppressions=0")
endif()

# Under wine the offscreen platform reads its fonts from one folder: the host's fonts, linked.
set(KORVEL_WINE_ENV "")
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(KORVEL_WINE_FONTS ${CMAKE_BINARY_DIR}/fonts)
  file(MAKE_DIRECTORY ${KORVEL_WINE_FONTS})
  file(GLOB_RECURSE host_fonts /usr/share/fonts/truetype/*.ttf)
  foreach(font ${host_fonts})
    get_filename_component(name ${font} NAME)
    file(CREATE_LINK ${font} ${KORVEL_WINE_FONTS}/${name} SYMBOLIC)
  endforeach()
  set(KORVEL_WINE_ENV KORVEL_WINE_FONTS=${KORVEL_WINE_FONTS})
endif()
