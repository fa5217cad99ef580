# Stages the program's assets under their table paths in the build tree and
# embeds them in table order. Fonts and line icons come from the dependency
# cache and are never copied into the source tree.
set(asset_src "${CMAKE_CURRENT_LIST_DIR}")
set(asset_stage "${CMAKE_CURRENT_BINARY_DIR}/asset-stage")
set(asset_paths "")

function(quillery_stage_asset source rel)
  configure_file("${source}" "${asset_stage}/${rel}" COPYONLY)
  set(asset_paths ${asset_paths} "${rel}" PARENT_SCOPE)
endfunction()

# The application icon is the brand mark rendered at 512 px during the build.
add_executable(render_app_icon "${asset_src}/render_app_icon.cpp")
target_link_libraries(render_app_icon PRIVATE Qt6::Gui Qt6::Svg)
add_custom_command(OUTPUT "${asset_stage}/brand/app-icon-512.png"
  COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:render_app_icon> "${asset_src}/brand/mark.svg" "${asset_stage}/brand/app-icon-512.png" 512
  DEPENDS render_app_icon "${asset_src}/brand/mark.svg"
  COMMENT "Rendering the application icon")
list(APPEND asset_paths brand/app-icon-512.png)

foreach(rel brand/quillery.svg brand/mark.svg changelog.json)
  quillery_stage_asset("${asset_src}/${rel}" "${rel}")
endforeach()

# The static instances the font package has; it carries no italic instances
# and no variable font, so those table entries are absent.
foreach(style Bold Medium OFL Regular SemiBold)
  if(style STREQUAL "OFL")
    set(font_file "${QUILLERY_FONT_DIR}/LICENSE_FONT")
    set(font_rel "fonts/GoogleSansFlex-OFL.txt")
  else()
    set(weight_Regular 400)
    set(weight_Medium 500)
    set(weight_SemiBold 600)
    set(weight_Bold 700)
    set(instance "${weight_${style}}${style}")
    set(font_file "${QUILLERY_FONT_DIR}/${instance}/GoogleSansFlex_${instance}.ttf")
    set(font_rel "fonts/GoogleSansFlex-${style}.ttf")
  endif()
  if(EXISTS "${font_file}")
    quillery_stage_asset("${font_file}" "${font_rel}")
  else()
    message(WARNING "Font file missing from the dependency cache: ${font_file}")
  endif()
endforeach()

foreach(code de en es fr it ja nl pt-BR zh-Hans)
  quillery_stage_asset("${asset_src}/locales/${code}.json" "locales/${code}.json")
endforeach()
quillery_stage_asset("${asset_src}/samples/newsletter.html" "samples/newsletter.html")

# Line icons: lucide drawings (their licence comment kept) thinned to 1.75 px strokes; "filled" ones are
# also filled with the current colour.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${asset_src}/icons.txt")
file(STRINGS "${asset_src}/icons.txt" icon_lines REGEX "^[^#]")
foreach(line IN LISTS icon_lines)
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 name)
  list(GET fields 1 origin)
  set(rel "sf/${name}.svg")
  if(origin STREQUAL "own")
    quillery_stage_asset("${asset_src}/${rel}" "${rel}")
    continue()
  endif()
  set(lucide "${QUILLERY_ICONS_DIR}/icons/${origin}.svg")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${lucide}")
  file(READ "${lucide}" svg)
  string(REPLACE "stroke-width=\"2\"" "stroke-width=\"1.75\"" svg "${svg}")
  list(LENGTH fields field_count)
  if(field_count GREATER 2)
    string(REPLACE "fill=\"none\"" "fill=\"currentColor\"" svg "${svg}")
  endif()
  file(CONFIGURE OUTPUT "${asset_stage}/${rel}" CONTENT "${svg}" @ONLY)
  list(APPEND asset_paths "${rel}")
endforeach()

quillery_embed_files(mail-desktop
  SYMBOL embedded_asset_files
  HEADER assets/embedded_file.h
  BASE "${asset_stage}"
  FILES ${asset_paths})
