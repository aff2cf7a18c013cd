# Build speed. CI builds everything twice (normal and sanitized) from nothing, on machines that
# may have only two cores; compiling is nearly all of that time (linking is a few percent, and
# lld did not make it cheaper in CPU time).

# Line tables are what backtraces and sanitizer reports need (function, file and line); full debug
# information (types, variables) roughly doubles the size of every object file and the time spent
# writing and linking it. Target options come after CMAKE_CXX_FLAGS_<CONFIG>, so -g1 overrides -g.
option(SUITE_LINE_TABLES_ONLY "Debug information as line tables only (-g1), as in CI" OFF)
if(SUITE_LINE_TABLES_ONLY)
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-g1>)
endif()

# Precompiled headers: GoogleTest and wxWidgets take longer to parse than most of our files take
# to compile. Every target whose compile sees GTest or Wx gets them precompiled, and targets that
# compile with the same third-party macros and options share one precompiled header, made by a
# small target of its own (a precompiled header is only valid for the macros, -pthread and
# -fPIC/-fPIE it was made with; -Winvalid-pch, which CMake adds, turns a mismatch into an error
# under SUITE_WERROR rather than a silent slow build). Call suite_precompile_headers() once, after
# every folder is added.
option(SUITE_PCH "Precompile the GoogleTest and wxWidgets headers" ON)

set(SUITE_PCH_GTEST <gtest/gtest.h>)
set(SUITE_PCH_WX <wx/wx.h> <wx/spinctrl.h> <wx/evtloop.h>)
# GCC 12 does not recognise code it loads from a precompiled header as system headers when it
# inlines it, so its known false alarms about the standard library's strings (out-of-bounds
# memcpy in operator+, for one) surface in our files. These flow warnings stay on without
# precompiled headers.
set(SUITE_PCH_QUIET "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(SUITE_PCH_QUIET -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
endif()

function(_suite_pch_targets_of dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _suite_pch_targets_of(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The targets whose usage requirements reach <target>'s compile: its own link libraries, then
# only what those pass on (PUBLIC and INTERFACE). $<LINK_ONLY:...> and other generator expressions
# carry nothing to the compile, or nothing known here, and are skipped.
function(_suite_pch_usage target out)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(seen "")
  while(queue)
    list(POP_FRONT queue lib)
    if(NOT TARGET "${lib}" OR lib IN_LIST seen)
      continue()
    endif()
    get_target_property(aliased ${lib} ALIASED_TARGET)
    if(aliased)
      set(lib ${aliased})
      if(lib IN_LIST seen)
        continue()
      endif()
    endif()
    list(APPEND seen ${lib})
    get_target_property(next ${lib} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(suite_precompile_headers)
  # Made and checked with GCC, the compiler of CI and of every build but the fuzzing one.
  if(NOT SUITE_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _suite_pch_targets_of(${PROJECT_SOURCE_DIR} targets)
  get_directory_property(common_options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  set(groups "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    # Targets with options or a language level of their own (the libFuzzer builds) keep parsing.
    get_target_property(options ${target} COMPILE_OPTIONS)
    get_target_property(standard ${target} CXX_STANDARD)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT "${options}" STREQUAL "${common_options}" OR NOT standard STREQUAL CMAKE_CXX_STANDARD OR NOT sources)
      continue()
    endif()
    _suite_pch_usage(${target} usage)
    set(headers "")
    if(GTest::gtest IN_LIST usage)
      list(APPEND headers ${SUITE_PCH_GTEST})
    endif()
    if(TARGET Wx AND Wx IN_LIST usage)
      list(APPEND headers ${SUITE_PCH_WX})
    endif()
    if(NOT headers)
      continue()
    endif()
    # What decides whether a shared header is valid here: the third-party macros and options
    # (our own macros are never tested by these headers) and position-independent code.
    set(key_usage "")
    set(flags "")
    foreach(lib IN LISTS usage)
      get_target_property(imported ${lib} IMPORTED)
      if(NOT imported AND NOT lib STREQUAL "Wx")
        continue()
      endif()
      get_target_property(definitions ${lib} INTERFACE_COMPILE_DEFINITIONS)
      get_target_property(lib_options ${lib} INTERFACE_COMPILE_OPTIONS)
      foreach(flag IN LISTS definitions lib_options)
        if(flag)
          list(APPEND flags "${flag}")
        endif()
      endforeach()
      list(APPEND key_usage ${lib})
    endforeach()
    list(REMOVE_DUPLICATES flags)
    list(SORT flags)
    if(type STREQUAL "EXECUTABLE")
      set(kind exe)
    else()
      set(kind lib)
    endif()
    string(MD5 key "${kind};${headers};${flags}")
    if(NOT key IN_LIST groups)
      list(APPEND groups ${key})
      list(LENGTH groups n)
      set(donor suite_pch_${n})
      set(stub ${CMAKE_BINARY_DIR}/pch/${donor}.cpp)
      if(kind STREQUAL "exe")
        file(CONFIGURE OUTPUT ${stub} CONTENT "int main() { return 0; }\n")
        add_executable(${donor} EXCLUDE_FROM_ALL ${stub})
        set_target_properties(${donor} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
      else()
        file(CONFIGURE OUTPUT ${stub} CONTENT "// The precompiled header is this target's product.\n")
        add_library(${donor} OBJECT EXCLUDE_FROM_ALL ${stub})
      endif()
      # Linking the same third-party targets gives the donor the same macros and options.
      target_link_libraries(${donor} PRIVATE ${key_usage})
      target_precompile_headers(${donor} PRIVATE ${headers})
      set(SUITE_PCH_DONOR_${key} ${donor})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${SUITE_PCH_DONOR_${key}})
    target_compile_options(${target} PRIVATE ${SUITE_PCH_QUIET})
    message(VERBOSE "${target}: precompiled headers of ${SUITE_PCH_DONOR_${key}} (${kind}: ${headers}; ${flags})")
  endforeach()
endfunction()
