# Particle textures: white SVG sprites rendered to assets/particles/ (the emitters tint
# them). The effect descriptions and their catalogue live in media/particles/plist and
# go into the particle pack as they are.
find_program(ORVANEL_RSVG rsvg-convert REQUIRED)
file(MAKE_DIRECTORY ${ORVANEL_RUN_DIR}/assets/particles)
foreach(name BoilingFoam smoke fireForest fire galaxy starLines crazy)
  set(svg ${CMAKE_SOURCE_DIR}/media/particles/textures/${name}.svg)
  set(png ${ORVANEL_RUN_DIR}/assets/particles/${name}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANEL_RUN_DIR}/assets/particles
    COMMAND ${ORVANEL_RSVG} -w 64 -h 64 -o ${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering particle texture ${name}.png")
  list(APPEND ORVANEL_CONTENT_OUTPUTS ${png})
endforeach()
