# The browser page: timberline.{html,js,wasm,data} and page.js in the build folder. The page's
# shell, its script and the game's start-up hook are web/shell.html, web/page.js and
# web/pre.js; the data file holds the shipped assets and the text face cut to the glyphs the
# game shows.
set(web_font_source /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
set(web_assets ${CMAKE_BINARY_DIR}/web-assets)
set(web_font ${web_assets}/fonts/text.ttf)
file(GLOB_RECURSE web_glyph_inputs CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/*.txt ${CMAKE_SOURCE_DIR}/assets/*.json)
add_custom_command(OUTPUT ${web_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_assets}/fonts
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/glyphs.py ${CMAKE_SOURCE_DIR} > ${CMAKE_BINARY_DIR}/glyphs.txt
  COMMAND /usr/bin/python3 -m fontTools.subset ${web_font_source} --font-number=0
          --text-file=${CMAKE_BINARY_DIR}/glyphs.txt --output-file=${web_font}
          --layout-features=* --no-hinting --desubroutinize
  DEPENDS ${CMAKE_SOURCE_DIR}/web/glyphs.py ${web_glyph_inputs}
  COMMENT "Cutting the text face to the game's glyphs")
add_custom_target(web_font DEPENDS ${web_font})
add_dependencies(timberline web_font)

set_target_properties(timberline PROPERTIES OUTPUT_NAME timberline SUFFIX ".html")
target_link_options(timberline PRIVATE
  -sUSE_WEBGL2=1 -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sFETCH=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
  -lidbfs.js -sMINIFY_HTML=0
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=timberline_runtime_helpers
  "-sEXPORTED_RUNTIME_METHODS=FS,callMain"
  # SHELL: keeps each flag with its value (CMake folds repeated options otherwise).
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${web_assets}/fonts@/assets/fonts")
set_property(TARGET timberline APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/library.js
  ${web_font})
# The page's script sits beside the page (the site step of scripts/web puts it inside).
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_BINARY_DIR}/page.js
  DEPENDS ${CMAKE_SOURCE_DIR}/web/page.js)
add_custom_target(web_page_script ALL DEPENDS ${CMAKE_BINARY_DIR}/page.js)

# EM_ASM's JavaScript names its arguments $0, $1, ... (after the targets' -Wpedantic).
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/platform/web/WindowOpener.cpp
  ${CMAKE_SOURCE_DIR}/engine/platform/web/Storage.cpp ${CMAKE_SOURCE_DIR}/app/web/WindowLoopRun.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-dollar-in-identifier-extension)
