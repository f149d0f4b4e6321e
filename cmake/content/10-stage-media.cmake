# Stages the files of media/ that go into the asset packs unchanged: chapter files,
# particle descriptions, and any PNG image or Sparrow atlas already under media/gfx/.
# Each lands at the same relative path under ${ORVANEL_STAGING_DIR}, so its path
# there is the id the game asks for, and is appended to ORVANEL_PACK_INPUTS_<pack>.
# Later steps (generated art) append their staged files to the same lists; the
# folders each pack takes are listed in 90-packs.cmake.
set(ORVANEL_STAGING_DIR ${CMAKE_BINARY_DIR}/staging)
set(ORVANEL_PACKS sprites_misc ui sprites_sd sprites_hd chapters particles)
foreach(pack ${ORVANEL_PACKS})
  set(ORVANEL_PACK_INPUTS_${pack} "")
endforeach()

# orvanel_stage_media(<pack> <folder under the source tree> <glob patterns>...)
macro(orvanel_stage_media pack folder)
  foreach(pattern ${ARGN})
    file(GLOB_RECURSE stage_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
      ${CMAKE_SOURCE_DIR}/${folder}/${pattern})
    foreach(rel ${stage_files})
      get_filename_component(stage_dir ${ORVANEL_STAGING_DIR}/${rel} DIRECTORY)
      add_custom_command(OUTPUT ${ORVANEL_STAGING_DIR}/${rel}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stage_dir}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/${rel} ${ORVANEL_STAGING_DIR}/${rel}
        DEPENDS ${CMAKE_SOURCE_DIR}/${rel}
        VERBATIM)
      list(APPEND ORVANEL_PACK_INPUTS_${pack} ${ORVANEL_STAGING_DIR}/${rel})
    endforeach()
  endforeach()
endmacro()

orvanel_stage_media(sprites_misc media/gfx/sprites/misc *.png *.xml)
orvanel_stage_media(ui media/gfx/ui *.png *.xml)
orvanel_stage_media(sprites_sd media/gfx/sprites/sd *.png *.xml)
orvanel_stage_media(sprites_hd media/gfx/sprites/hd *.png *.xml)
orvanel_stage_media(chapters media/levels *.chap)
orvanel_stage_media(particles media/particles/plist *)
