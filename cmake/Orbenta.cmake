# Shared build settings: warnings, sanitizers and the helpers that declare
# the project's libraries and test executables.

option(ORBENTA_PCH "Precompile the common Qt and standard headers" ON)
option(ORBENTA_UNITY "Compile each target's sources in batches (unity build)" ON)
set(ORBENTA_UNITY_BATCH 12 CACHE STRING "Sources per unity batch (0: the whole target in one)")
set(ORBENTA_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# A target's moc may run before the libraries it links are built: the moc reads only the
# target's own headers. Without this, every target's compilation waited for all the libraries
# below it to be linked, which left a core idle along the chain base, rpc, remote, data, core, ui.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# Gives a target the precompiled header of its kind (Core, Widgets or Test). The header of a kind
# is compiled once, by the small target orbenta_pch_<kind>, and every target of that kind reuses
# it: compiling it per target cost a fifth of the build. The fuzz build instruments some targets
# with flags of their own, which clang refuses to mix with a header compiled without them, so
# there every target keeps its own.
function(orbenta_precompile target kind)
  if(NOT ORBENTA_PCH)
    return()
  endif()
  if(ORBENTA_FUZZ)
    target_precompile_headers(${target} PRIVATE ${ORBENTA_PCH_DIR}/Orbenta${kind}Pch.h)
    return()
  endif()
  set(origin orbenta_pch_${kind})
  if(NOT TARGET ${origin})
    add_library(${origin} OBJECT ${ORBENTA_PCH_DIR}/PchAnchor.cpp)
    set_target_properties(${origin} PROPERTIES AUTOMOC OFF)
    target_compile_options(${origin} PRIVATE ${ORBENTA_WARNINGS})
    if(kind STREQUAL "Widgets")
      target_link_libraries(${origin} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets)
    elseif(kind STREQUAL "Test")
      target_link_libraries(${origin} PRIVATE Qt6::Core GTest::gtest)
    else()
      target_link_libraries(${origin} PRIVATE Qt6::Core)
    endif()
    target_precompile_headers(${origin} PRIVATE ${ORBENTA_PCH_DIR}/Orbenta${kind}Pch.h)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${origin})
endfunction()

# Compiles a target's sources in batches of ORBENTA_UNITY_BATCH: the headers are parsed once per
# batch instead of once per file. The sources of a target share one translation unit per batch,
# so two files of one target must not define the same name in an anonymous namespace, nor leak
# a macro or a using-directive into the next file. A file that cannot join is named in
# orbenta_unity_exclude().
#
# g++ warns (-Wsubobject-linkage) about a class outside the main file whose base or member lies in
# an anonymous namespace, since a header holding it would define it differently in every unit. In
# a batch every .cpp is such a file, so every GoogleTest fixture of an anonymous namespace would
# be reported; the batch files turn that warning off, and the build with ORBENTA_UNITY=OFF keeps
# it for the headers.
function(orbenta_unity target)
  if(ORBENTA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${ORBENTA_UNITY_BATCH}
      UNITY_BUILD_CODE_BEFORE_INCLUDE [=[
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wsubobject-linkage"
#endif]=])
  endif()
endfunction()

# orbenta_unity_exclude(<source> ...): these files of the current folder compile on their own.
function(orbenta_unity_exclude)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

set(ORBENTA_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wpedantic)

# Test code is compiled at ORBENTA_TEST_OPT (default -O1) while the libraries it tests keep the
# build type's level: at -O2 g++ spent three quarters of a test batch optimising GoogleTest's
# assertion code, which the suites do not need. -O1 still runs the flow analysis that the
# optimisation-only warnings (-Wmaybe-uninitialized and others) rely on, which -O0 would lose.
set(ORBENTA_TEST_OPT "-O1" CACHE STRING "Optimisation of the test code (empty: the build type's)")

# The linker: gold comes with binutils and links a test executable in a tenth of the time of the
# default ld.bfd. ORBENTA_LINKER=default keeps ld.bfd; lld or mold work too where installed.
set(ORBENTA_LINKER "gold" CACHE STRING "The linker given to the compiler as -fuse-ld= (default: the compiler's)")
if(ORBENTA_LINKER AND NOT ORBENTA_LINKER STREQUAL "default")
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${ORBENTA_LINKER}" ORBENTA_LINKER_WORKS_${ORBENTA_LINKER})
  if(ORBENTA_LINKER_WORKS_${ORBENTA_LINKER})
    add_link_options(-fuse-ld=${ORBENTA_LINKER})
  else()
    message(STATUS "Linker ${ORBENTA_LINKER} not usable; the compiler's default links")
  endif()
endif()

# The compiler runs with cmake/HugePagesPreload.cpp preloaded, which asks the kernel for huge pages
# for its heap. Where the kernel hands them out only on request (transparent_hugepage "madvise",
# Debian's default), the page faults and missed address translations of 4 KiB pages took a fifth
# of a unit's CPU time: back to back on one core, a test batch took 17 % less CPU with it and a
# library batch 9 % less. Where the kernel gives them always or never, it changes nothing and is
# left out. The output of the compiler is the same.
option(ORBENTA_COMPILER_HUGEPAGES "Advise huge pages for the compiler's heap (Linux)" ON)
set(orbenta_thp ${CMAKE_BINARY_DIR}/orbenta-hugepages.so)
set(orbenta_thp_mode "")
if(EXISTS /sys/kernel/mm/transparent_hugepage/enabled)
  file(READ /sys/kernel/mm/transparent_hugepage/enabled orbenta_thp_mode)
endif()
if(ORBENTA_COMPILER_HUGEPAGES AND orbenta_thp_mode MATCHES "\\[madvise\\]")
  set(orbenta_thp_src ${CMAKE_CURRENT_LIST_DIR}/HugePagesPreload.cpp)
  if(NOT EXISTS ${orbenta_thp} OR ${orbenta_thp_src} IS_NEWER_THAN ${orbenta_thp})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -O2 -shared -fPIC -o ${orbenta_thp} ${orbenta_thp_src} -ldl
      RESULT_VARIABLE orbenta_thp_failed OUTPUT_QUIET ERROR_QUIET)
    if(orbenta_thp_failed)
      file(REMOVE ${orbenta_thp})
      message(STATUS "Huge-page advice for the compiler not built; compiling without it")
    endif()
  endif()
  if(EXISTS ${orbenta_thp})
    set(ORBENTA_HUGEPAGES_SO ${orbenta_thp})
    string(REPLACE ";" " " ORBENTA_NEXT_LAUNCHER "${CMAKE_CXX_COMPILER_LAUNCHER}")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/compiler-launcher.sh.in ${CMAKE_BINARY_DIR}/orbenta-compile @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_BINARY_DIR}/orbenta-compile)
  endif()
endif()

if(ORBENTA_SANITIZE)
  # At -O0: the sanitizer build is paid for by its compile time, not its run. A commercial batch
  # compiled in 29 s at -O0 against 46 s at -O1, and the whole step took 16 min against 19 on two
  # cores of a loaded machine; the suites' run time grew by less than the compile time saved.
  add_compile_options(-O0 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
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
  orbenta_unity(orbenta_${name})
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
  orbenta_unity(tests_${name})
  # One CTest entry per executable: starting a process per test case cost more than the cases
  # themselves. GoogleTest's own output names every case and every failure.
  add_test(NAME tests_${name} COMMAND tests_${name} --gtest_brief=1)
  # A test that waits on something that never comes (a modal box, a lost answer) fails in
  # minutes instead of holding the run.
  set_tests_properties(tests_${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=America/Sao_Paulo;LC_ALL=C.UTF-8")
  if(DEFINED ORBENTA_TEST_COST_${name})
    set_tests_properties(tests_${name} PROPERTIES COST ${ORBENTA_TEST_COST_${name}})
  endif()
endfunction()

# orbenta_finish(): called once at the end of the top CMakeLists, after every target exists.
# Every target's AUTOMOC runs moc through cmake/moc.sh.in, which passes moc the project's own
# include folders only (see there why).
#
# AUTOMOC compiles the moc output that no .cpp includes in one more unit per target
# (mocs_compilation.cpp), which maps the precompiled header (2-3 s) and parses the target's
# headers once more. Instead, each .cpp whose header declares a Q_OBJECT (Q_GADGET,
# Q_NAMESPACE) class compiles with that header's moc output right after it, inside its unity
# batch, over headers the batch has already parsed: orbenta_moc_join puts in the .cpp's place a
# small file of the build folder, <target>_moc/<path of the .cpp>, that includes the .cpp and
# then "<folder>/moc_<Name>.cpp", so that AUTOMOC writes that output beside the others instead
# of into mocs_compilation.cpp. New files need no line of their own; a .cpp that includes its
# moc output itself (#include "moc_X.cpp", as in src/base .. src/pivot) is left as it is.
# A header that loses its macro still builds (AUTOMOC writes an empty output and a note); one
# that gains it compiles in mocs_compilation.cpp until the next configure. A target whose
# mocs_compilation.cpp is then empty compiles it without the precompiled header (0.1 s instead
# of 2-3 s); a wrong guess there costs time, never correctness.
function(orbenta_moc_join target result)
  get_target_property(sources ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  get_target_property(bindir ${target} BINARY_DIR)
  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(includes ${target} INCLUDE_DIRECTORIES)
  if(NOT includes)
    set(includes "")
  endif()
  # The target's .cpp files by full path, to tell a header whose .cpp is a source of the target.
  set(cpps "")
  foreach(src IN LISTS sources)
    if(src MATCHES "\\.cpp$" AND NOT src MATCHES "^\\$<")
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${srcdir} NORMALIZE OUTPUT_VARIABLE path)
      list(APPEND cpps ${path})
    endif()
  endforeach()
  set(empty ON)
  set(joined "")
  set(wrapped "")
  foreach(src IN LISTS sources)
    list(APPEND joined ${src})
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(h|cpp)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${srcdir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(REPLACE_EXTENSION path LAST_ONLY .h OUTPUT_VARIABLE header)
    cmake_path(REPLACE_EXTENSION path LAST_ONLY .cpp OUTPUT_VARIABLE cpp)
    if(NOT EXISTS ${header} OR (src MATCHES "\\.h$" AND cpp IN_LIST cpps))
      continue()
    endif()
    file(STRINGS ${header} moc REGEX "^[ \t]*Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
    if(NOT moc)
      continue()
    endif()
    if(NOT cpp IN_LIST cpps)
      # A header alone: its moc output goes to mocs_compilation.cpp.
      set(empty OFF)
      continue()
    endif()
    cmake_path(GET header STEM stem)
    file(STRINGS ${cpp} included REGEX "#include \"moc_${stem}\\.cpp\"" LIMIT_COUNT 1)
    if(included)
      continue()
    endif()
    get_source_file_property(alone ${cpp} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    # The moc output is included by its path from one of the target's include folders: that is
    # where AUTOMOC looks for the header of an included moc file.
    cmake_path(GET header PARENT_PATH hdir)
    set(prefix "")
    set(found "")
    foreach(inc IN LISTS includes)
      if(NOT inc MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH inc BASE_DIRECTORY ${srcdir} NORMALIZE OUTPUT_VARIABLE inc)
        cmake_path(IS_PREFIX inc ${hdir} NORMALIZE under)
        if(under)
          cmake_path(RELATIVE_PATH hdir BASE_DIRECTORY ${inc} OUTPUT_VARIABLE prefix)
          string(APPEND prefix "/")
          set(found ON)
          break()
        endif()
      endif()
    endforeach()
    if(NOT unity OR alone OR NOT found)
      set(empty OFF)
      continue()
    endif()
    string(REGEX REPLACE "^(\\./)+" "" prefix "${prefix}")
    cmake_path(IS_PREFIX srcdir ${cpp} NORMALIZE local)
    if(local)
      cmake_path(RELATIVE_PATH cpp BASE_DIRECTORY ${srcdir} OUTPUT_VARIABLE relcpp)
    else()
      cmake_path(RELATIVE_PATH cpp BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relcpp)
    endif()
    set(wrapper ${bindir}/${target}_moc/${relcpp})
    file(CONFIGURE OUTPUT ${wrapper} CONTENT
      "// ${cpp} and its header's moc output in one unit (orbenta_moc_join, cmake/Orbenta.cmake).\n#include \"${cpp}\"\n#include \"${prefix}moc_${stem}.cpp\"\n")
    set_source_files_properties(${cpp} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND joined ${wrapper})
    set(wrapped ON)
  endforeach()
  if(wrapped)
    set_property(TARGET ${target} PROPERTY SOURCES ${joined})
  endif()
  set(${result} ${empty} PARENT_SCOPE)
endfunction()

function(orbenta_finish)
  get_target_property(ORBENTA_QT_MOC Qt6::moc LOCATION)
  set(wrapper ${CMAKE_BINARY_DIR}/orbenta-moc)
  configure_file(${ORBENTA_PCH_DIR}/../moc.sh.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
        orbenta_moc_join(${target} empty)
        if(empty)
          get_target_property(bin ${target} BINARY_DIR)
          set_source_files_properties(${bin}/${target}_autogen/mocs_compilation.cpp
            TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endif()
    endforeach()
  endwhile()
endfunction()
