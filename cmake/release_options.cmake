# What makes the released command fast, off in a developer's build: the
# heap a layout will need reserved at once, link-time optimisation, and the
# command linked statically. scripts/setup.sh, scripts/package.sh and
# scripts/build-profiled.sh turn them on (common.sh: KOVDGM_RELEASE_OPTIONS).
# A build with a sanitizer leaves all three out, however its flags are
# given: the sanitizers need their own allocator and the dynamic loader.
option(KOVDGM_HEAP_RESERVE
  "The command reserves the heap a layout will need at once, on a huge page where it is large" OFF)
option(KOVDGM_LTO "Link-time optimisation" OFF)
option(KOVDGM_STATIC_RUNTIME
  "Link the kovdgm command statically (it starts faster; kovdgm-png draws its PNG pictures)" OFF)

# Every place a flag can be given to the compiler or the linker.
set(kovdgm_all_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
string(TOUPPER "${CMAKE_BUILD_TYPE}" kovdgm_build_type)
foreach(kind IN ITEMS EXE SHARED MODULE STATIC)
  string(APPEND kovdgm_all_flags " ${CMAKE_${kind}_LINKER_FLAGS}")
endforeach()
foreach(config IN LISTS CMAKE_CONFIGURATION_TYPES ITEMS DEBUG RELEASE RELWITHDEBINFO MINSIZEREL
        ${kovdgm_build_type})
  string(TOUPPER "${config}" config)
  string(APPEND kovdgm_all_flags " ${CMAKE_C_FLAGS_${config}} ${CMAKE_CXX_FLAGS_${config}}")
  foreach(kind IN ITEMS EXE SHARED MODULE STATIC)
    string(APPEND kovdgm_all_flags " ${CMAKE_${kind}_LINKER_FLAGS_${config}}")
  endforeach()
endforeach()
get_directory_property(kovdgm_directory_options COMPILE_OPTIONS)
get_directory_property(kovdgm_directory_link_options LINK_OPTIONS)
string(APPEND kovdgm_all_flags " ${kovdgm_directory_options} ${kovdgm_directory_link_options}")
if(kovdgm_all_flags MATCHES "-fsanitize")
  set(KOVDGM_SANITIZED ON)
else()
  set(KOVDGM_SANITIZED OFF)
endif()

# The options as this build uses them.
set(KOVDGM_USE_HEAP_RESERVE ${KOVDGM_HEAP_RESERVE})
set(KOVDGM_USE_LTO ${KOVDGM_LTO})
set(KOVDGM_USE_STATIC_RUNTIME ${KOVDGM_STATIC_RUNTIME})
if(KOVDGM_SANITIZED)
  foreach(name IN ITEMS HEAP_RESERVE LTO STATIC_RUNTIME)
    if(KOVDGM_${name})
      message(STATUS "KOVDGM_${name} is left out of this build: it has a sanitizer")
    endif()
    set(KOVDGM_USE_${name} OFF)
  endforeach()
endif()

# Link-time optimisation of every target. With GCC the objects also keep
# their ordinary code, so that the installed static libraries link into
# programs built without it, or with another compiler.
if(KOVDGM_USE_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT kovdgm_ipo OUTPUT kovdgm_ipo_output LANGUAGES C CXX)
  if(NOT kovdgm_ipo)
    message(FATAL_ERROR "KOVDGM_LTO: this compiler cannot optimise at link time: ${kovdgm_ipo_output}")
  endif()
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-ffat-lto-objects)
  endif()
endif()

# kovdgm_release_command(TARGET): the options that concern the command
# alone. Linked statically (as a static PIE, so that its addresses are as
# random as a dynamic program's) the command spends nothing on the dynamic
# linker; as a static program cannot load librsvg, its PNG pictures are
# drawn by kovdgm-png. Where no static PIE can be linked (no static C
# library), libstdc++ and pugixml alone are linked in and PNG pictures are
# drawn in the process. Sets KOVDGM_DRAW_PNG_IN_HELPER in the caller.
function(kovdgm_release_command target)
  set(KOVDGM_DRAW_PNG_IN_HELPER OFF PARENT_SCOPE)
  if(KOVDGM_USE_HEAP_RESERVE)
    target_compile_definitions(${target} PRIVATE KOVDGM_HEAP_RESERVE)
  endif()
  if(KOVDGM_USE_LTO AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The code is made at link time, so a section per function is asked
    # for there too, for --gc-sections below.
    target_link_options(${target} PRIVATE -ffunction-sections)
  endif()
  if(NOT KOVDGM_USE_STATIC_RUNTIME OR NOT TARGET pugixml::static
     OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  set_target_properties(${target} PROPERTIES KOVDGM_STATIC_PUGIXML ON)
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie -pthread)
  check_cxx_source_compiles(
    "#include <thread>\n#include <string>\nint main() { std::thread t([] {}); t.join(); return std::string(\"a\").size() - 1; }"
    KOVDGM_CAN_LINK_STATIC_PIE)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  target_link_options(${target} PRIVATE -Wl,--gc-sections)
  if(KOVDGM_CAN_LINK_STATIC_PIE)
    target_link_options(${target} PRIVATE -static-pie)
    target_compile_definitions(${target} PRIVATE KOVDGM_DRAW_PNG_IN_HELPER)
    set(KOVDGM_DRAW_PNG_IN_HELPER ON PARENT_SCOPE)
  else()
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
