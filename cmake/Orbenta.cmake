# Shared build settings: warnings, sanitizers and the helpers that declare
# the project's libraries and test executables.

option(ORBENTA_PCH "Precompile the common Qt and standard headers" ON)
set(ORBENTA_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# Gives a target the precompiled header of its kind (core, widgets or test).
function(orbenta_precompile target kind)
  if(ORBENTA_PCH)
    target_precompile_headers(${target} PRIVATE ${ORBENTA_PCH_DIR}/Orbenta${kind}Pch.h)
  endif()
endfunction()

set(ORBENTA_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wpedantic)

if(ORBENTA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# orbenta_library(<name> SOURCES ... [QT ...] [DEPS ...])
# Declares the static library orbenta_<name> for one folder of src/ or server/.
function(orbenta_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(orbenta_${name} STATIC ${ARG_SOURCES})
  target_compile_options(orbenta_${name} PRIVATE ${ORBENTA_WARNINGS})
  target_include_directories(orbenta_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(orbenta_${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if("Qt6::Widgets" IN_LIST ARG_PUBLIC_DEPS OR "Qt6::Widgets" IN_LIST ARG_PRIVATE_DEPS)
    orbenta_precompile(orbenta_${name} Widgets)
  else()
    orbenta_precompile(orbenta_${name} Core)
  endif()
endfunction()

# orbenta_test(<name> SOURCES ... DEPS ... [WIDGETS])
# One GoogleTest executable per library; its main comes from tests/common.
function(orbenta_test name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;DEPS" ${ARGN})
  add_executable(tests_${name} ${ARG_SOURCES})
  target_compile_options(tests_${name} PRIVATE ${ORBENTA_WARNINGS})
  if(ARG_WIDGETS)
    target_link_libraries(tests_${name} PRIVATE orbenta_test_main_widgets)
  else()
    target_link_libraries(tests_${name} PRIVATE orbenta_test_main)
  endif()
  target_link_libraries(tests_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  orbenta_precompile(tests_${name} Test)
  # One CTest entry per executable: starting a process per test case cost more than the cases
  # themselves. GoogleTest's own output names every case and every failure.
  add_test(NAME tests_${name} COMMAND tests_${name} --gtest_brief=1)
  # A test that waits on something that never comes (a modal box, a lost answer) fails in
  # minutes instead of holding the run.
  set_tests_properties(tests_${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=America/Sao_Paulo;LC_ALL=C.UTF-8")
endfunction()
