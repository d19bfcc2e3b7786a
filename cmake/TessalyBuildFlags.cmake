# A Release build (the one that is packaged) takes Debian's build flags from dpkg-buildflags,
# with every hardening feature on: stack protector, _FORTIFY_SOURCE, format checks, full
# RELRO and immediate binding (-z now); the compiler makes position-independent programs by
# default. Two of its flags are left out: -g, since the package ships no debugging symbols,
# and -ffile-prefix-map, which names the checkout's folder, so that every checkout of the
# same sources shares the compiler cache. Other build types keep CMake's own flags.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(debian_${kind} UNIX_COMMAND "${debian_${kind}}")
    list(FILTER debian_${kind} EXCLUDE REGEX "^(-g|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    list(JOIN debian_${kind} " " debian_${kind})
  endforeach()
  set(CMAKE_C_FLAGS_RELEASE "${debian_CPPFLAGS} ${debian_CFLAGS} -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "${debian_CPPFLAGS} ${debian_CXXFLAGS} -DNDEBUG")
  set(CMAKE_EXE_LINKER_FLAGS_RELEASE "${debian_LDFLAGS}")
  set(CMAKE_SHARED_LINKER_FLAGS_RELEASE "${debian_LDFLAGS}")
  set(CMAKE_MODULE_LINKER_FLAGS_RELEASE "${debian_LDFLAGS}")
endif()
