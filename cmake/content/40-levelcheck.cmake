# Checks every chapter file of the game with the level checker, which plays each level
# through its solver; the build fails on a fault.
file(GLOB levelcheck_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/media/levels/*.chap)
set(levelcheck_stamp ${CMAKE_BINARY_DIR}/levelcheck.stamp)
add_custom_command(OUTPUT ${levelcheck_stamp}
  COMMAND levelcheck --quiet ${levelcheck_inputs}
  COMMAND ${CMAKE_COMMAND} -E touch ${levelcheck_stamp}
  DEPENDS levelcheck ${levelcheck_inputs}
  COMMENT "Checking the chapter files")
list(APPEND ORVANEL_CONTENT_OUTPUTS ${levelcheck_stamp})
