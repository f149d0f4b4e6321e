# Language files: copied as they are into assets/lang/.
foreach(name en.lang fr.lang de.lang README.txt)
  set(out ${ORVANEL_RUN_DIR}/assets/lang/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/media/lang/${name} ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/media/lang/${name}
    COMMENT "Copying language file ${name}")
  list(APPEND ORVANEL_CONTENT_OUTPUTS ${out})
endforeach()
