# The browser build's libraries: static archives built by scripts/web-libs from Debian's
# source packages into TIMBERLINE_WEB_PREFIX. They are given the names the native build
# gets from pkg-config and find_package, so the layers link the same targets either way.
set(TIMBERLINE_WEB_PREFIX "" CACHE PATH "Prefix of the browser build's libraries (scripts/web-libs)")
if(NOT EXISTS "${TIMBERLINE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "TIMBERLINE_WEB_PREFIX must name the library chain built by scripts/web-libs")
endif()
set(web_prefix ${TIMBERLINE_WEB_PREFIX})

function(timberline_web_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(name IN LISTS ARGN)
    list(APPEND libs ${web_prefix}/lib/lib${name}.a)
  endforeach()
  # Full paths: emscripten takes -lSDL2_mixer and the like as requests for its own ports.
  target_link_libraries(${target} INTERFACE ${libs})
  target_include_directories(${target} INTERFACE ${web_prefix}/include)
endfunction()

timberline_web_library(PkgConfig::SDL2 SDL2_ttf SDL2_mixer SDL2_image freetype SDL2)
target_include_directories(PkgConfig::SDL2 INTERFACE ${web_prefix}/include/SDL2)
timberline_web_library(PkgConfig::BULLET BulletDynamics BulletCollision LinearMath)
target_include_directories(PkgConfig::BULLET INTERFACE ${web_prefix}/include/bullet)
timberline_web_library(SQLite::SQLite3 sqlite3)
add_library(PkgConfig::GLES INTERFACE IMPORTED GLOBAL)  # WebGL 2 comes with emscripten
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)  # no threads on a plain web host

# nlohmann/json is header-only: Debian's headers, seen through a folder of their own so
# no other host header leaks into the build.
set(web_json ${CMAKE_BINARY_DIR}/web-include)
file(COPY /usr/include/nlohmann DESTINATION ${web_json})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${web_json})

# The browser's libc++ has coroutines only as <experimental/coroutine>, which this clang
# uses with a deprecation warning on every co_await (engine/core/Coroutine.h maps it).
add_compile_options(-Wno-deprecated-experimental-coroutine)
