# Sound effects and music: scores in media/sounds and media/music are rendered to WAV
# by tools/soundgen and encoded to OGG with oggenc (vorbis-tools).
find_program(ORVANEL_OGGENC oggenc REQUIRED)
set(audio_work ${CMAKE_BINARY_DIR}/content-work/audio)
file(MAKE_DIRECTORY ${audio_work} ${ORVANEL_RUN_DIR}/assets/sounds ${ORVANEL_RUN_DIR}/assets/music)

foreach(kind sounds music)
  file(GLOB scores CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/media/${kind}/*.score)
  foreach(score ${scores})
    get_filename_component(name ${score} NAME_WE)
    set(wav ${audio_work}/${kind}_${name}.wav)
    set(ogg ${ORVANEL_RUN_DIR}/assets/${kind}/${name}.ogg)
    add_custom_command(OUTPUT ${ogg}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${audio_work} ${ORVANEL_RUN_DIR}/assets/${kind}
      COMMAND soundgen ${score} ${wav}
      COMMAND ${ORVANEL_OGGENC} --quiet -q 4 -o ${ogg} ${wav}
      DEPENDS soundgen ${score}
      COMMENT "Synthesising ${kind}/${name}.ogg")
    list(APPEND ORVANEL_CONTENT_OUTPUTS ${ogg})
  endforeach()
endforeach()
