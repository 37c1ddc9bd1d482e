# Shared build rules: warnings, sanitizers and the layered library helper.

add_library(gf_options INTERFACE)
target_compile_options(gf_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Wimplicit-fallthrough -Wno-unused-parameter -Wno-missing-field-initializers
  -fno-fast-math
  # libstdc++ 12 marks the buffer that std::stable_sort uses as deprecated; Clang 19 reports it.
  -Wno-deprecated-declarations
  # Keeps time stamps out of precompiled headers, so a shared compiler cache can reuse them.
  -Xclang -fno-pch-timestamp)
target_include_directories(gf_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(GF_WERROR)
  target_compile_options(gf_options INTERFACE -Werror)
endif()
if(GF_SANITIZE)
  target_compile_options(gf_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(gf_options INTERFACE -fsanitize=address,undefined)
  target_compile_definitions(gf_options INTERFACE GF_SANITIZE=1)
endif()

# Whole-program devirtualisation in the release links. ThinLTO sees every class of the program at
# its link, so a virtual call on a class that the program implements once (most of the engine's
# interfaces: one board controller, one state of each kind) becomes a direct call that can inline.
# A class that a shared library implements too must stay out of it: the standard library's, whose
# streams and exceptions it makes outside the link, the HTTP library's (cmake/visible/httplib.h) and
# the formatting library's, whose buffers our code writes to when it formats for the library; no
# call is turned into one of the formatting library's own functions. The other shared libraries
# we use are C, or have no classes whose virtual calls the program makes.
option(GF_WHOLE_PROGRAM_VTABLES "Devirtualise calls across each release link (needs ThinLTO)" OFF)
if(GF_WHOLE_PROGRAM_VTABLES)
  if(NOT CMAKE_INTERPROCEDURAL_OPTIMIZATION)
    message(FATAL_ERROR "GF_WHOLE_PROGRAM_VTABLES needs CMAKE_INTERPROCEDURAL_OPTIMIZATION (ThinLTO)")
  endif()
  # Every file of a program records its classes for the link: a class compiled without the record
  # would be taken for one that does not exist.
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-fwhole-program-vtables;SHELL:-Xclang -flto-visibility-public-std>")
  add_link_options(-fwhole-program-vtables LINKER:--lto-whole-program-visibility
    "LINKER:-mllvm,-wholeprogramdevirt-skip=_ZN3fmt*" "LINKER:-mllvm,-wholeprogramdevirt-skip=_ZNK3fmt*")
endif()

set(GF_LAYERS "" CACHE INTERNAL "libraries in layer order")

# gf_library(NAME DIR dir [EXCLUDE regex] [DEPS ...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [PCH header...])
# Globs DIR for sources, links DEPS (which must be gf libraries declared earlier) and builds the
# tests in tests/<DIR without src/> as one binary, NAME_tests.
function(gf_library name)
  cmake_parse_arguments(ARG "" "DIR;EXCLUDE" "DEPS;PUBLIC_LIBS;PRIVATE_LIBS;PCH" ${ARGN})
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT dep IN_LIST GF_LAYERS)
      message(FATAL_ERROR "${name} may not depend on ${dep}: it is not a library of a lower layer")
    endif()
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${ARG_DIR}/*.cpp ${PROJECT_SOURCE_DIR}/${ARG_DIR}/*.h)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC gf_options ${ARG_DEPS} ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
  set_property(GLOBAL APPEND PROPERTY GF_ALL_LIBRARIES ${name})
  set(GF_LAYERS ${GF_LAYERS} ${name} CACHE INTERNAL "libraries in layer order")

  string(REGEX REPLACE "^src/" "" test_dir ${ARG_DIR})
  set(test_dir ${PROJECT_SOURCE_DIR}/tests/${test_dir})
  if(GF_TESTS AND EXISTS ${test_dir})
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${test_dir}/*.cpp ${test_dir}/*.h)
    if(ARG_EXCLUDE)
      list(FILTER test_sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      target_link_libraries(${name}_tests PRIVATE ${name} gf_test_support GTest::gtest GTest::gmock)
      target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
      # Tests read the built content (atlases, sounds, levels) from the build folder.
      target_compile_definitions(${name}_tests PRIVATE GF_CONTENT_DIR="${CMAKE_BINARY_DIR}/content"
        GF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
      add_dependencies(${name}_tests content)
      if(ARG_PCH)
        target_precompile_headers(${name}_tests REUSE_FROM ${name})
      endif()
      add_test(NAME ${name} COMMAND ${name}_tests --gtest_brief=1)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null;GF_TEST=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
    endif()
  endif()
endfunction()

# Profile-guided optimisation of the board engine. The `profile` preset builds the engine's
# libraries with counters; scripts/profile_engine plays that build and merges what it counted into
# build/profile/engine.profdata, which the release preset then optimises the same libraries with
# (branch layout, inlining, hot and cold code apart). Only the engine is profiled: the training
# plays boards without a screen, and a profile would mark the screens' code, which it never ran,
# as cold. GF_PROFILE_COUNTERS says where the counters sit: `front` counts the source's branches;
# `ir` counts the optimiser's blocks after its early inlining, so that a small function inlined
# early is counted in each caller apart; `cs` adds to `ir` counts taken in the links after their
# own inlining (scripts/profile_engine takes them in a release build optimised with the first).
option(GF_PROFILE_GENERATE "Build the engine's libraries with profile counters" OFF)
set(GF_PROFILE_COUNTERS "ir" CACHE STRING "Where the engine's profile counts: front, ir or cs")
set_property(CACHE GF_PROFILE_COUNTERS PROPERTY STRINGS front ir cs)
set(GF_PROFILE_USE "" CACHE FILEPATH "An engine profile to optimise the engine's libraries with; used if it exists")
option(GF_PROFILE_CS_GENERATE "Count the engine's code once more in the links, after their inlining" OFF)
if(GF_PROFILE_COUNTERS STREQUAL "front")
  set(GF_PROFILE_GENERATE_FLAG -fprofile-instr-generate)
else()
  set(GF_PROFILE_GENERATE_FLAG -fprofile-generate)
endif()
set(GF_PROFILE_CS_FLAGS "")
if(GF_PROFILE_GENERATE)
  target_link_options(gf_options INTERFACE ${GF_PROFILE_GENERATE_FLAG})
elseif(GF_PROFILE_USE AND EXISTS "${GF_PROFILE_USE}")
  if(GF_PROFILE_CS_GENERATE)
    # The links' code generation adds the counters to every module it builds.
    target_link_options(gf_options INTERFACE -fcs-profile-generate)
    set(GF_PROFILE_CS_FLAGS -fcs-profile-generate)
  elseif(GF_PROFILE_COUNTERS STREQUAL "cs")
    # The links' code generation reads the counts taken after the inlining.
    target_link_options(gf_options INTERFACE "-fprofile-instr-use=${GF_PROFILE_USE}")
  endif()
endif()
if(GF_PROFILE_USE AND NOT GF_PROFILE_GENERATE)
  if(EXISTS "${GF_PROFILE_USE}")
    message(STATUS "The engine is optimised with the profile ${GF_PROFILE_USE}")
  else()
    message(STATUS "No engine profile at ${GF_PROFILE_USE}: the engine builds without one "
      "(scripts/profile_engine makes it)")
  endif()
endif()

# The layout of the board engine's code in the release links. scripts/order_engine plays the
# release build under callgrind and lists the functions a move runs, each caller beside the callees
# it calls most and the busiest first, in build/profile/engine.order; the release preset links every
# program with that list when it is there at configure time. A move runs several times the
# instruction cache's worth of code, which laid out file by file shares its cache lines and sets
# with code that never runs. The list moves no instruction: play is the same with it or without it.
set(GF_CODE_ORDER "" CACHE FILEPATH "A list of functions in the order the links lay them out; used if it exists")
if(GF_CODE_ORDER AND EXISTS "${GF_CODE_ORDER}")
  message(STATUS "The links lay the engine's code out in the order of ${GF_CODE_ORDER}")
  # A name the list holds that a program lacks (a function changed since) is passed over.
  target_link_options(gf_options INTERFACE "LINKER:--symbol-ordering-file=${GF_CODE_ORDER}"
    "LINKER:--no-warn-symbol-ordering")
elseif(GF_CODE_ORDER)
  message(STATUS "No code order at ${GF_CODE_ORDER}: the links keep the files' order "
    "(scripts/order_engine makes it)")
endif()

# gf_link_with_code_order(dir): a new code order links the programs under `dir` again.
function(gf_link_with_code_order dir)
  if(NOT GF_CODE_ORDER OR NOT EXISTS "${GF_CODE_ORDER}")
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${GF_CODE_ORDER}")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    gf_link_with_code_order(${subdirectory})
  endforeach()
endfunction()

# gf_profile_guided(target...): the libraries that the engine's profile covers.
function(gf_profile_guided)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    if(GF_PROFILE_GENERATE)
      target_compile_options(${target} PRIVATE ${GF_PROFILE_GENERATE_FLAG})
    elseif(GF_PROFILE_USE AND EXISTS "${GF_PROFILE_USE}")
      # A function changed since the profile was taken, and with the optimiser's counters each
      # caller it was inlined into early, keeps its plain optimisation; the front end and the
      # optimiser each say so in a warning of their own, silenced here.
      target_compile_options(${target} PRIVATE "-fprofile-instr-use=${GF_PROFILE_USE}"
        ${GF_PROFILE_CS_FLAGS} -Wno-profile-instr-unprofiled -Wno-profile-instr-out-of-date
        -Wno-backend-plugin)
      # A new profile rebuilds what it optimises.
      get_target_property(sources ${target} SOURCES)
      set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS "${GF_PROFILE_USE}")
    endif()
  endforeach()
endfunction()
