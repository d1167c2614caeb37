# The browser page: timberline.{html,js,wasm,data} and page.js in the build folder. The page's
# shell, its script and the game's start-up hook are web/shell.html, web/page.js and
# web/pre.js; the data file holds the shipped assets and the text face cut to the glyphs the
# game shows.
set(web_assets ${CMAKE_BINARY_DIR}/web-assets)
file(GLOB_RECURSE web_glyph_inputs CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/*.txt ${CMAKE_SOURCE_DIR}/assets/*.json)

# The table of languages names each language's face: a fontconfig pattern (the desktop's)
# and the bundled file the browser draws with. Each bundled face is cut from the font the
# pattern matches here, to the glyphs of the languages drawn with it.
set(languages_table ${CMAKE_SOURCE_DIR}/assets/Resources/localizations/languages.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${languages_table} ${CMAKE_SOURCE_DIR}/web/shell.html)
file(STRINGS ${languages_table} language_lines ENCODING UTF-8 REGEX "^[^#].*[|]")
set(web_fonts)
set(web_faces_done)
set(language_codes)
foreach(line IN LISTS language_lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 code)
  list(GET fields 3 pattern)
  list(GET fields 4 face)
  string(STRIP "${code}" code)
  string(STRIP "${pattern}" pattern)
  string(STRIP "${face}" face)
  list(APPEND language_codes "'${code}'")
  if(face IN_LIST web_faces_done)
    continue()
  endif()
  list(APPEND web_faces_done ${face})
  execute_process(COMMAND fc-match -f "%{file}|%{index}" "${pattern}" OUTPUT_VARIABLE match RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT match MATCHES "^(.+)[|]([0-9]+)$")
    message(FATAL_ERROR "No font matches '${pattern}' (the face of ${code}): run scripts/install-deps --web")
  endif()
  set(source ${CMAKE_MATCH_1})
  set(index ${CMAKE_MATCH_2})
  set(out ${web_assets}/fonts/${face})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web_assets}/fonts
    COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/glyphs.py ${CMAKE_SOURCE_DIR} ${face}
            > ${CMAKE_BINARY_DIR}/glyphs-${face}.txt
    COMMAND /usr/bin/python3 -m fontTools.subset ${source} --font-number=${index}
            --text-file=${CMAKE_BINARY_DIR}/glyphs-${face}.txt --output-file=${out}
            --layout-features=* --no-hinting --desubroutinize
    DEPENDS ${CMAKE_SOURCE_DIR}/web/glyphs.py ${web_glyph_inputs}
    COMMENT "Cutting the text face ${face} (${pattern}) to its languages' glyphs")
  list(APPEND web_fonts ${out})
endforeach()
add_custom_target(web_font DEPENDS ${web_fonts})
add_dependencies(timberline web_font)

# The page learns the languages the game speaks from the same table, and the number of
# levels from the list of levels: the shell gets both beside its build slot.
list(JOIN language_codes ", " language_list)
set(levels_list ${CMAKE_SOURCE_DIR}/assets/levels/levels.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${levels_list})
file(STRINGS ${levels_list} level_lines REGEX "^[0-9]")
list(LENGTH level_lines level_count)
file(READ ${CMAKE_SOURCE_DIR}/web/shell.html shell_text)
string(REPLACE "var timberlineBuild = null;"
  "var timberlineBuild = null;\n  var timberlineLanguages = [${language_list}];\n  var timberlineLevels = ${level_count};"
  shell_text "${shell_text}")
file(WRITE ${CMAKE_BINARY_DIR}/shell.html "${shell_text}")

set_target_properties(timberline PROPERTIES OUTPUT_NAME timberline SUFFIX ".html")
target_link_options(timberline PRIVATE
  -sUSE_WEBGL2=1 -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sFETCH=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1
  -lidbfs.js -sMINIFY_HTML=0
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=timberline_runtime_helpers
  "-sEXPORTED_RUNTIME_METHODS=FS,callMain"
  # SHELL: keeps each flag with its value (CMake folds repeated options otherwise).
  "SHELL:--shell-file ${CMAKE_BINARY_DIR}/shell.html"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${web_assets}/fonts@/assets/fonts")
set_property(TARGET timberline APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_BINARY_DIR}/shell.html ${CMAKE_SOURCE_DIR}/web/pre.js ${CMAKE_SOURCE_DIR}/web/library.js
  ${web_fonts})
# The page's script sits beside the page (the site step of scripts/web puts it inside).
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page.js
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_BINARY_DIR}/page.js
  DEPENDS ${CMAKE_SOURCE_DIR}/web/page.js)
add_custom_target(web_page_script ALL DEPENDS ${CMAKE_BINARY_DIR}/page.js)

# EM_ASM's JavaScript names its arguments $0, $1, ... (after the targets' -Wpedantic).
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/platform/web/WindowOpener.cpp
  ${CMAKE_SOURCE_DIR}/engine/platform/web/Storage.cpp ${CMAKE_SOURCE_DIR}/app/web/WindowLoopRun.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-dollar-in-identifier-extension)
