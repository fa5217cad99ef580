# Finds every dependency; a missing one stops the configure step with one line
# naming it and the command that installs it.
set(_deps_cache "$ENV{XDG_CACHE_HOME}")
if(NOT _deps_cache)
  set(_deps_cache "$ENV{HOME}/.cache")
endif()
set(QUILLERY_DEPS_FILE "${_deps_cache}/quillery-deps/deps.cmake")
if(NOT EXISTS "${QUILLERY_DEPS_FILE}")
  message(FATAL_ERROR "Dependencies are not prepared (${QUILLERY_DEPS_FILE} is missing): run scripts/bootstrap")
endif()
include("${QUILLERY_DEPS_FILE}")

macro(quillery_missing what)
  message(FATAL_ERROR "Missing dependency: ${what}. Run scripts/bootstrap")
endmacro()

find_package(Threads REQUIRED)
find_package(PkgConfig)
if(NOT PkgConfig_FOUND)
  quillery_missing("pkg-config")
endif()

function(quillery_pkg target module)
  pkg_check_modules(${target} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${target}_FOUND)
    quillery_missing("${module} (pkg-config)")
  endif()
endfunction()

function(quillery_find package)
  find_package(${package} ${ARGN} QUIET)
  if(NOT ${package}_FOUND)
    quillery_missing("${package}")
  endif()
endfunction()

function(quillery_static_import target library include_dir)
  if(NOT EXISTS "${library}")
    quillery_missing("${library}")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${library}"
    INTERFACE_INCLUDE_DIRECTORIES "${include_dir}")
endfunction()

# SQLite: the bootstrap's static amalgamation build, never the system library.
quillery_static_import(Quillery::sqlite-archive "${QUILLERY_SQLITE_DIR}/lib/libsqlite3.a" "${QUILLERY_SQLITE_DIR}/include")
set_property(TARGET Quillery::sqlite-archive PROPERTY INTERFACE_LINK_LIBRARIES Threads::Threads ${CMAKE_DL_LIBS} m)

quillery_static_import(Quillery::yoga "${QUILLERY_YOGA_DIR}/lib/libyogacore.a" "${QUILLERY_YOGA_DIR}/include")

find_package(llama CONFIG QUIET PATHS "${QUILLERY_LLAMA_DIR}" NO_DEFAULT_PATH)
if(NOT llama_FOUND)
  quillery_missing("llama.cpp (${QUILLERY_LLAMA_DIR})")
endif()

quillery_find(nlohmann_json 3.11)
quillery_find(fmt)
quillery_find(date)
quillery_find(OpenSSL 3)
quillery_find(CURL)
quillery_find(tomlplusplus)
quillery_find(GTest)
quillery_find(benchmark)
quillery_find(Qt6 COMPONENTS Core Gui Widgets Svg OpenGL DBus Test)
quillery_pkg(ICU "icu-uc;icu-i18n")
quillery_pkg(RE2 re2)
quillery_pkg(PCRE2 libpcre2-8)
quillery_pkg(GMIME gmime-3.0)
quillery_pkg(GUMBO gumbo)
quillery_pkg(SECRET libsecret-1)
quillery_pkg(GLIB glib-2.0)
