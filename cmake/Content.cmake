# Builds the game's content from media/ into ${ORVANEL_RUN_DIR}/assets.
# Each content step adds its outputs to ORVANEL_CONTENT_OUTPUTS; the target
# `content` depends on all of them and the game depends on `content`.
set(ORVANEL_CONTENT_OUTPUTS "")
file(GLOB content_parts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/content/*.cmake)
foreach(part ${content_parts})
  include(${part})
endforeach()
add_custom_target(content ALL DEPENDS ${ORVANEL_CONTENT_OUTPUTS})
add_dependencies(orvanel content)
