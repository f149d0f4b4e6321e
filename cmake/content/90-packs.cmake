# Packs the staged files into the six asset packs ${ORVANEL_RUN_DIR}/assets/<pack>.sfk
# with the packing tool; each file's id is its path under ${ORVANEL_STAGING_DIR}.
#
#   sprites_misc  media/gfx/sprites/misc/  paper texture (texture.png/.xml) and map sheet;
#                                          loaded first, before any other pack
#   ui            media/gfx/ui/            user-interface images
#   sprites_sd    media/gfx/sprites/sd/    sprite sheets for standard screens
#   sprites_hd    media/gfx/sprites/hd/    sprite sheets for high-resolution screens
#   chapters      media/levels/            chapter files (*.chap)
#   particles     media/particles/plist/   particle catalogue and effect descriptions
#
# A pack with no inputs is not built (the game cannot load an empty pack); the build
# says so, and the pack appears once its content does.
foreach(pack ${ORVANEL_PACKS})
  set(pack_inputs ${ORVANEL_PACK_INPUTS_${pack}})
  if(NOT pack_inputs)
    message(STATUS "Asset pack ${pack}.sfk: nothing staged for it yet, not built")
    continue()
  endif()
  list(REMOVE_DUPLICATES pack_inputs)
  list(SORT pack_inputs)
  set(pack_file ${ORVANEL_RUN_DIR}/assets/${pack}.sfk)
  add_custom_command(OUTPUT ${pack_file}
    COMMAND sfkpack pack ${pack_file} ${ORVANEL_STAGING_DIR} ${pack_inputs}
    DEPENDS sfkpack ${pack_inputs}
    COMMENT "Packing assets/${pack}.sfk"
    VERBATIM)
  list(APPEND ORVANEL_CONTENT_OUTPUTS ${pack_file})
endforeach()
