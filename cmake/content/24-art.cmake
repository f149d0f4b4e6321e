# Pictures: SVG sources in media/gfx rendered with rsvg-convert at the sizes each
# resolution needs, user-interface pictures staged for the ui pack, tiles packed by
# tools/atlaspack into the sprite sheets (sd, hd) and the misc sheets (map, texture).
find_program(ORVANEL_RSVG rsvg-convert REQUIRED)
set(gfx ${CMAKE_SOURCE_DIR}/media/gfx)
set(art_work ${CMAKE_BINARY_DIR}/content-work/gfx)
set(art_src ${CMAKE_BINARY_DIR}/content-work/svg)
set(stage ${CMAKE_BINARY_DIR}/staging/media/gfx)
file(MAKE_DIRECTORY ${art_work} ${art_src} ${stage}/ui ${stage}/sprites/sd ${stage}/sprites/hd ${stage}/sprites/misc)

# The colours of the levels; each gets a "done_" tile and a flame description.
set(ORVANEL_COLOURS red orange yellow green blue purple)
set(colour_red "#d9463b")
set(colour_orange "#f08a2c")
set(colour_yellow "#f2cd3a")
set(colour_green "#5fae4a")
set(colour_blue "#3b7fc4")
set(colour_purple "#8a5cc4")

# orvanel_template(<out-svg> <template> <placeholder> <value>): one SVG from a template
# whose @PLACEHOLDER@ takes a colour.
function(orvanel_template out template placeholder value)
  get_filename_component(dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND sed "s|@${placeholder}@|${value}|g" ${template} > ${out}
    DEPENDS ${template}
    VERBATIM)
endfunction()

# orvanel_svg(<out-png> <svg> <width> <height>)
function(orvanel_svg png svg w h)
  get_filename_component(dir ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${ORVANEL_RSVG} -w ${w} -h ${h} -o ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering ${png}")
endfunction()

# A sheet: pairs of tile name and rendered PNG, packed into <id>.png and <id>.xml.
function(orvanel_sheet id pack)
  set(args "")
  set(pngs "")
  foreach(pair ${ARGN})
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 1 png)
    list(APPEND args ${pair})
    list(APPEND pngs ${png})
  endforeach()
  set(out_png ${CMAKE_BINARY_DIR}/staging/${id}.png)
  set(out_xml ${CMAKE_BINARY_DIR}/staging/${id}.xml)
  get_filename_component(dir ${out_png} DIRECTORY)
  add_custom_command(OUTPUT ${out_png} ${out_xml}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND atlaspack ${out_png} ${out_xml} ${args}
    DEPENDS atlaspack ${pngs}
    COMMENT "Packing sheet ${id}")
  set(ORVANEL_PACK_INPUTS_${pack} ${ORVANEL_PACK_INPUTS_${pack}} ${out_png} ${out_xml} PARENT_SCOPE)
  set(ORVANEL_CONTENT_OUTPUTS ${ORVANEL_CONTENT_OUTPUTS} ${out_png} ${out_xml} PARENT_SCOPE)
endfunction()

# --- Sprite sheets: mask faces, bump bars, the colour bar's tiles and flame. ---
set(mask_icons start neutral teleport broken weird backtostart iron rainbow eject rotate
  shadow madteleport auto mean pause happy)
set(sd_tiles "")
set(hd_tiles "")
foreach(icon ${mask_icons})
  orvanel_svg(${art_work}/sd_${icon}.png ${gfx}/masks/${icon}.svg 208 250)
  orvanel_svg(${art_work}/hd_${icon}.png ${gfx}/masks/${icon}.svg 333 400)
  list(APPEND sd_tiles ${icon}_mask_hd=${art_work}/sd_${icon}.png)
  list(APPEND hd_tiles HD_${icon}_mask=${art_work}/hd_${icon}.png)
endforeach()
# The replay picker floats the arrow mask under the plain name "auto".
list(APPEND sd_tiles auto=${art_work}/sd_auto.png)
list(APPEND hd_tiles auto=${art_work}/hd_auto.png)
foreach(item "hblock;240;24" "vblock;24;240" "flame;24;32")
  list(GET item 0 name)
  list(GET item 1 w)
  list(GET item 2 h)
  math(EXPR hw "${w} * 8 / 5")
  math(EXPR hh "${h} * 8 / 5")
  orvanel_svg(${art_work}/sd_${name}.png ${gfx}/sprites/${name}.svg ${w} ${h})
  orvanel_svg(${art_work}/hd_${name}.png ${gfx}/sprites/${name}.svg ${hw} ${hh})
  list(APPEND sd_tiles ${name}=${art_work}/sd_${name}.png)
  list(APPEND hd_tiles ${name}=${art_work}/hd_${name}.png)
endforeach()
# The colour bar's tiles stay small in both sheets: the timer bar takes its place
# from their height, and a taller tile pushes the bar up over the fire counter.
foreach(colour ${ORVANEL_COLOURS})
  orvanel_template(${art_src}/done_${colour}.svg ${gfx}/sprites/done.svg.in COLOR_FILL ${colour_${colour}})
  orvanel_svg(${art_work}/sd_done_${colour}.png ${art_src}/done_${colour}.svg 28 28)
  orvanel_svg(${art_work}/hd_done_${colour}.png ${art_src}/done_${colour}.svg 28 28)
  list(APPEND sd_tiles done_${colour}=${art_work}/sd_done_${colour}.png)
  list(APPEND hd_tiles done_${colour}=${art_work}/hd_done_${colour}.png)
endforeach()
orvanel_sheet(media/gfx/sprites/sd/sd sprites_sd ${sd_tiles})
orvanel_sheet(media/gfx/sprites/hd/hd sprites_hd ${hd_tiles})

# --- Map sheet: edge dots, path sketches (plain and red) and the goal indicator. ---
set(map_tiles "")
foreach(item "mapdot;36;36" "dotmappath;20;20" "hmappath;48;10" "vmappath;10;48" "upmappath;20;20" "downmappath;20;20")
  list(GET item 0 name)
  list(GET item 1 w)
  list(GET item 2 h)
  foreach(variant "plain;#f6ecd6;" "red;#d9463b;_red")
    list(GET variant 0 tag)
    list(GET variant 1 INK)
    list(LENGTH variant n)
    set(suffix "")
    if(n GREATER 2)
      list(GET variant 2 suffix)
    endif()
    orvanel_template(${art_src}/${name}_${tag}.svg ${gfx}/map/${name}.svg.in INK ${INK})
    orvanel_svg(${art_work}/map_${name}${suffix}.png ${art_src}/${name}_${tag}.svg ${w} ${h})
    list(APPEND map_tiles ${name}${suffix}=${art_work}/map_${name}${suffix}.png)
  endforeach()
endforeach()
foreach(name target_1 target_12 target_2 target_22 target_3)
  orvanel_svg(${art_work}/map_${name}.png ${gfx}/map/${name}.svg 96 96)
  list(APPEND map_tiles ${name}=${art_work}/map_${name}.png)
endforeach()
# The special labyrinths' goal is their own mask: its face, 80 x 96, centred in the
# same 96 x 96 box as the other goal icons.
foreach(icon rainbow shadow)
  set(png ${art_work}/map_goal_${icon}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${art_work}
    COMMAND ${ORVANEL_RSVG} -w 80 -h 96 --page-width 96 --page-height 96 --left 8 --top 0
      -o ${png} ${gfx}/masks/${icon}.svg
    DEPENDS ${gfx}/masks/${icon}.svg
    COMMENT "Rendering ${png}")
  list(APPEND map_tiles goal_${icon}=${png})
endforeach()
orvanel_sheet(media/gfx/sprites/misc/map sprites_misc ${map_tiles})

# --- Paper texture, laid translucent over every screen. ---
orvanel_svg(${art_work}/papertexture.png ${gfx}/misc/papertexture.svg 512 512)
orvanel_sheet(media/gfx/sprites/misc/texture sprites_misc papertexture=${art_work}/papertexture.png)

# --- User-interface pictures, one PNG each in the ui pack. ---
# name:source:width:height
set(ui_pictures
  "error:error:200:240" "button_back:button_back:400:56" "button_on:button_on:392:50"
  "button_off:button_off:392:50" "timer_rainbow:timer_rainbow:600:20"
  "timer_blackborder:timer_blackborder:592:16" "timer_whiteborder:timer_whiteborder:612:32"
  "steps:steps:64:64" "title_back:title_back:1000:560" "vantorlogo:vantorlogo:484:200"
  "quillmere:quillmere:460:200" "title_mask:../masks/start:300:360" "title:title:620:160"
  "byquillmere:byquillmere:230:48" "endmask_hd:endmask:250:300" "HD_endmask:endmask:400:480")
foreach(part front gray selected arrow labyrinth rainbow shadow replay gallery back)
  set(sizes_front 200 200)
  set(sizes_gray 200 40)
  set(sizes_selected 200 200)
  set(sizes_arrow 44 34)
  if(DEFINED sizes_${part})
    set(sz ${sizes_${part}})
  else()
    set(sz 200 200)
  endif()
  list(GET sz 0 w)
  list(GET sz 1 h)
  math(EXPR hw "${w} * 3 / 2")
  math(EXPR hh "${h} * 3 / 2")
  list(APPEND ui_pictures "gamemenu_${part}:gamemenu_${part}:${w}:${h}" "gamemenu_${part}_hd:gamemenu_${part}:${hw}:${hh}")
endforeach()
foreach(entry ${ui_pictures})
  string(REPLACE ":" ";" item ${entry})
  list(GET item 0 name)
  list(GET item 1 src)
  list(GET item 2 w)
  list(GET item 3 h)
  set(png ${stage}/ui/${name}.png)
  orvanel_svg(${png} ${gfx}/ui/${src}.svg ${w} ${h})
  list(APPEND ORVANEL_PACK_INPUTS_ui ${png})
  list(APPEND ORVANEL_CONTENT_OUTPUTS ${png})
endforeach()
