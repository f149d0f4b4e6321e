# Checks every chapter file of the game with the level checker; the build fails on a
# fault. While media/levels holds no chapter file, the small files of the tests stand in.
file(GLOB levelcheck_inputs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/media/levels/*.chap)
if(NOT levelcheck_inputs)
  file(GLOB levelcheck_inputs ${CMAKE_SOURCE_DIR}/tests/puzzle/data/*.chap)
endif()
set(levelcheck_stamp ${CMAKE_BINARY_DIR}/levelcheck.stamp)
add_custom_command(OUTPUT ${levelcheck_stamp}
  COMMAND levelcheck --quiet ${levelcheck_inputs}
  COMMAND ${CMAKE_COMMAND} -E touch ${levelcheck_stamp}
  DEPENDS levelcheck ${levelcheck_inputs}
  COMMENT "Checking the chapter files")
list(APPEND ORVANEL_CONTENT_OUTPUTS ${levelcheck_stamp})
