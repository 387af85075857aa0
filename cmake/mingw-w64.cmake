# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers, against
# the libraries tools/build-windows keeps in its cache folder.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZORVANE_WINDOWS_PREFIX=<cache>/prefix
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: the win32 one has no std::thread or std::mutex.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT ZORVANE_WINDOWS_PREFIX)
  if(DEFINED ENV{ZORVANE_WINDOWS_PREFIX})
    set(ZORVANE_WINDOWS_PREFIX "$ENV{ZORVANE_WINDOWS_PREFIX}")
  elseif(EXISTS /var/cache/zorvane-windows/prefix)
    set(ZORVANE_WINDOWS_PREFIX /var/cache/zorvane-windows/prefix)
  elseif("$ENV{XDG_CACHE_HOME}" MATCHES "^/")
    set(ZORVANE_WINDOWS_PREFIX "$ENV{XDG_CACHE_HOME}/zorvane-windows/prefix")
  else()
    set(ZORVANE_WINDOWS_PREFIX "$ENV{HOME}/.cache/zorvane-windows/prefix")
  endif()
endif()
set(ZORVANE_WINDOWS_PREFIX "${ZORVANE_WINDOWS_PREFIX}" CACHE PATH
    "Where tools/build-windows installed the libraries for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZORVANE_WINDOWS_PREFIX)

# CMake's wxWidgets finder looks for each library only below these roots.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ZORVANE_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config too: the host's .pc files describe Linux libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${ZORVANE_WINDOWS_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# The host's wx-config is the GTK one.
set(wxWidgets_CONFIG_EXECUTABLE ${ZORVANE_WINDOWS_PREFIX}/bin/wx-config CACHE FILEPATH "")

# Everything static: the programs need no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
