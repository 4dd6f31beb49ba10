# The browser build: emscripten (Debian's), with the libraries scripts/web builds from Debian's
# sources into CH_WEB_PREFIX. The library targets keep the desktop's names, so every module links
# the same way; what a browser lacks (curl, ICU, D-Bus, EGL) is an empty target and the module's
# *_web.cpp backend does without it.
set(CH_WEB_PREFIX "" CACHE PATH "Prefix holding the libraries built for the web")
set(CH_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the page is written to")
if(NOT EXISTS "${CH_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "CH_WEB_PREFIX (${CH_WEB_PREFIX}) holds no libraries: build through scripts/web")
endif()

function(ch_web_library name)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(l IN LISTS L_LIBS)
    list(APPEND libs "${CH_WEB_PREFIX}/lib/lib${l}.a")
  endforeach()
  set(incs "")
  foreach(i IN LISTS L_INCLUDES)
    list(APPEND incs "${CH_WEB_PREFIX}/include${i}")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${incs}")
endfunction()

ch_web_library(PkgConfig::SDL2 LIBS SDL2_ttf SDL2_image freetype SDL2 INCLUDES / /SDL2)
ch_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDES /bullet)
ch_web_library(PkgConfig::SQLITE LIBS sqlite3 INCLUDES /)
ch_web_library(PkgConfig::PUGIXML LIBS pugixml INCLUDES /)
foreach(absent CURL GLES ICU DBUS)
  add_library(PkgConfig::${absent} INTERFACE IMPORTED GLOBAL)
endforeach()

# The toolchain's gaps, filled here and nowhere else: no <coroutine>, no float <charconv>
# (cmake/web/include), no threads (cmake/web/threads.cpp, linked into the game).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web/include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# emscripten's optimizer needs acorn from Debian's node modules.
set(ENV{NODE_PATH} /usr/share/nodejs)

# The page: the game's .js/.wasm, its packaged data (assets and the bundled remote configuration),
# and our own shell (web/), all in CH_WEB_OUT.
function(ch_web_page target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/web/threads.cpp)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CH_WEB_OUT}")
  set(flags
      -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
      -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFETCH=1 -lidbfs.js
      -sFORCE_FILESYSTEM=1
      "-sEXPORTED_FUNCTIONS=_main,_ch_console_execute,_malloc,_free"
      "-sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ENV,ccall,UTF8ToString,addRunDependency,removeRunDependency"
      # SDL's audio resumes the browser's audio context on the first touch or key with these
      # (a file, since their names start with a dollar sign).
      "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library_funcs.json"
      "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
      "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
      "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content")
  target_link_options(${target} PRIVATE ${flags})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/pre.js)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different
                             ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js
                             ${CH_WEB_OUT}/)
endfunction()
