# Helpers every library and program of the project uses.
include(PrecompiledHeaders)
include(UnityGroups)
option(QUILLERY_WERROR "Treat warnings in project code as errors" OFF)
option(QUILLERY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUILLERY_FUZZ "Instrument the whole build for libFuzzer and build the fuzz targets (clang only)" OFF)
option(QUILLERY_UI_TESTS "Build and register the tests labelled ui (window tests)" ON)
option(QUILLERY_SHARED_LIBS "Build the project's libraries as shared objects (Linux development builds)" OFF)

# Some fifty test programs link the desktop library: as static archives each
# of them carried its own copy of it (half a gigabyte apiece under the
# sanitizers). Shared, the libraries are linked once, and a program is not
# linked again when only a library it uses has changed.
if(QUILLERY_SHARED_LIBS AND NOT WIN32)
  set(QUILLERY_LIBRARY_KIND SHARED)
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
  # Calls inside a library stay direct and inlinable, as in a static build;
  # nothing here relies on replacing a library's functions at load time.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-fno-semantic-interposition)
  endif()
else()
  set(QUILLERY_LIBRARY_KIND STATIC)
endif()

# Undefined behaviour stops the program like an ASan report, so that a test
# run cannot pass over it.
set(QUILLERY_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(QUILLERY_SANITIZE)
  add_compile_options(${QUILLERY_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()
if(QUILLERY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUILLERY_FUZZ needs clang: use the fuzz preset (clang-19, see scripts/fuzz)")
  endif()
  # Coverage in every library, not only in the harnesses.
  add_compile_options(-fsanitize=fuzzer-no-link ${QUILLERY_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# Test code is compiled without optimisation: the code under test keeps its
# library's flags, and a test file compiles in about two thirds of the time.
function(quillery_test_code_options target)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-O0>)
endfunction()

# Warnings apply to project code only; third-party code is built elsewhere.
function(quillery_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion ${QUILLERY_PCH_WARNING_OPTIONS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # libstdc++ 12's std::stable_sort uses its own deprecated
    # get_temporary_buffer, and clang reports that in every caller.
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
  endif()
  if(QUILLERY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A library from every .cpp under src/ (Windows-only files are compiled only
# on Windows), with src/ as its public include root; static unless
# QUILLERY_SHARED_LIBS is on.
function(quillery_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp")
  if(NOT WIN32)
    list(FILTER sources EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    # A library whose first sources have not landed yet still carries its links.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LINKS} ${ARG_PRIVATE_LINKS})
    return()
  endif()
  add_library(${name} ${QUILLERY_LIBRARY_KIND} ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  quillery_warnings(${name})
  if(ARG_PUBLIC_LINKS MATCHES "ui-framework|Qt6::")
    quillery_library_pch(${name} qt)
  else()
    quillery_library_pch(${name})
  endif()
  # Most of a file's compile time goes to the headers it includes (the
  # desktop shell's more than any), so files are compiled a few of one
  # folder at a time. Small batches keep a change to one of them quick to
  # rebuild.
  quillery_unity_batches(${name} 4 BY_FOLDER)
endfunction()

# A third-party static library that a project library is built on and that
# tests and benchmarks also call directly, offered to all of them as NAME. In
# a shared build OWNER carries the archives whole and everyone else takes
# their symbols from OWNER: a second copy linked into a program would have
# its C++ globals constructed and destroyed twice on the same storage.
function(quillery_carried_library name)
  cmake_parse_arguments(ARG "" "OWNER" "ARCHIVES;LINKS" ${ARGN})
  string(MAKE_C_IDENTIFIER "${name}" interface)
  add_library(${interface} INTERFACE)
  add_library(${name} ALIAS ${interface})
  if(QUILLERY_LIBRARY_KIND STREQUAL "SHARED")
    foreach(archive IN LISTS ARG_ARCHIVES)
      target_link_options(${ARG_OWNER} PRIVATE
        LINKER:--whole-archive "$<TARGET_FILE:${archive}>" LINKER:--no-whole-archive)
      target_include_directories(${ARG_OWNER} SYSTEM PUBLIC
        "$<TARGET_PROPERTY:${archive},INTERFACE_INCLUDE_DIRECTORIES>")
    endforeach()
    target_link_libraries(${ARG_OWNER} PRIVATE ${ARG_LINKS})
    target_link_libraries(${interface} INTERFACE ${ARG_OWNER})
  else()
    target_link_libraries(${interface} INTERFACE ${ARG_ARCHIVES} ${ARG_LINKS})
    target_link_libraries(${ARG_OWNER} PUBLIC ${interface})
  endif()
endfunction()

# A program built from one entry file, linking its libraries.
function(quillery_program name main)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(${name} "${main}")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  quillery_warnings(${name})
endfunction()

# A GoogleTest executable registered with CTest under one label
# (unit, integration or ui). LAUNCHER is a command the tests run under
# (for example dbus-run-session --), ENV variables set for them.
function(quillery_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LINKS;ENV;LAUNCHER" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  # Sanitized code runs several times slower; the limits guard against hangs, not speed.
  if(QUILLERY_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  quillery_warnings(${name})
  quillery_test_code_options(${name})
  quillery_test_pch(${name})
  # A test program's files share most of their headers: compiled as one unit
  # in batches, they take about a third of the time. Each file's anonymous
  # namespace is then shared with the others of its batch, which GCC's
  # subobject-linkage warning takes for a header's, and its guesses at
  # maybe-uninitialized values grow with the inlining across the batch.
  quillery_unity_batches(${name} 8)
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage -Wno-maybe-uninitialized>)
  # Without window tests the target stays defined, so the settings an area
  # adds to it still apply, but it is neither built nor registered.
  if(ARG_LABEL STREQUAL "ui" AND NOT QUILLERY_UI_TESTS)
    set_property(TARGET ${name} PROPERTY EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  # Test discovery keeps only the first entry of a list-valued ENVIRONMENT
  # property, so the variables are set by a launcher instead.
  set(launcher ${ARG_LAUNCHER})
  if(ARG_ENV)
    list(APPEND launcher "${CMAKE_COMMAND}" -E env ${ARG_ENV})
  endif()
  if(launcher)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR "${launcher}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # Listing the tests takes seconds in a sanitizer build on a busy machine.
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# A fixture several test programs share, compiled once: its objects go into
# each program that links it (and its folder onto their include path). LINKS
# are what the fixture's own code uses.
function(quillery_test_fixture name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  # Built for the programs that link it, so a build without window tests
  # leaves out the fixtures only they use.
  add_library(${name} OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  quillery_warnings(${name})
  quillery_test_code_options(${name})
  quillery_test_pch(${name})
endfunction()

# Adds every tests/<area>/ folder that has a CMakeLists.txt, so each area
# keeps its own test definitions.
function(quillery_test_areas)
  file(GLOB areas LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/tests/*")
  foreach(area IN LISTS areas)
    if(EXISTS "${area}/CMakeLists.txt")
      add_subdirectory("${area}")
    endif()
  endforeach()
endfunction()

# A Google Benchmark executable under bench/; built with the project, run by hand.
function(quillery_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} benchmark::benchmark benchmark::benchmark_main)
  quillery_warnings(${name})
endfunction()

# Embeds files into a target as a generated table returned by the function
# SYMBOL (declared in HEADER), regenerated whenever one of the files changes.
function(quillery_embed_files target)
  cmake_parse_arguments(ARG "" "SYMBOL;HEADER;BASE" "FILES" ${ARGN})
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${ARG_SYMBOL}.cpp")
  set(inputs "")
  foreach(rel IN LISTS ARG_FILES)
    list(APPEND inputs "${ARG_BASE}/${rel}")
  endforeach()
  string(REPLACE ";" "\\;" files_arg "${ARG_FILES}")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}" "-DSYMBOL=${ARG_SYMBOL}" "-DHEADER=${ARG_HEADER}"
            "-DBASE=${ARG_BASE}" "-DFILES=${files_arg}" -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake"
    DEPENDS ${inputs} "${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake"
    COMMENT "Embedding ${ARG_SYMBOL}")
  target_sources(${target} PRIVATE "${output}")
endfunction()
