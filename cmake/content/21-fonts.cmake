# Bitmap fonts: rasterised from Debian's free fonts (DejaVu, Linux Libertine) by
# tools/fontgen into AngelCode descriptions and page images under assets/fonts/.
find_file(ORVANEL_FONT_SANS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
find_file(ORVANEL_FONT_SANS_BOLD DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH)
find_file(ORVANEL_FONT_SERIF LinLibertine_R.otf PATHS /usr/share/fonts/opentype/linux-libertine NO_DEFAULT_PATH)
find_file(ORVANEL_FONT_SERIF_ITALIC LinLibertine_RI.otf PATHS /usr/share/fonts/opentype/linux-libertine NO_DEFAULT_PATH)
find_file(ORVANEL_FONT_DISPLAY LinLibertine_DR.otf PATHS /usr/share/fonts/opentype/linux-libertine NO_DEFAULT_PATH)
foreach(var ORVANEL_FONT_SANS ORVANEL_FONT_SANS_BOLD ORVANEL_FONT_SERIF ORVANEL_FONT_SERIF_ITALIC ORVANEL_FONT_DISPLAY)
  if(NOT ${var})
    message(FATAL_ERROR "${var} not found: run tools/install-deps.sh (fonts-dejavu-core, fonts-linuxlibertine)")
  endif()
endforeach()

set(font_dir ${ORVANEL_RUN_DIR}/assets/fonts)
file(MAKE_DIRECTORY ${font_dir})

# orvanel_font(name file size pages charset-options...)
function(orvanel_font name font size pages)
  set(outputs ${font_dir}/${name}.fnt)
  math(EXPR last "${pages} - 1")
  foreach(p RANGE ${last})
    list(APPEND outputs ${font_dir}/${name}_${p}.png)
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${font_dir}
    COMMAND fontgen --font ${font} --size ${size} --name ${name} --pages ${pages} --out-dir ${font_dir} ${ARGN}
    DEPENDS fontgen ${font}
    COMMENT "Rasterising font ${name}")
  set(ORVANEL_CONTENT_OUTPUTS ${ORVANEL_CONTENT_OUTPUTS} ${outputs} PARENT_SCOPE)
endfunction()

# Sizes follow where the screens use them: the big fonts for headings (lowres below
# 1300 px of stage width), "ubuntip" for menus and hints (lowres below 700 px of height
# and for the smallest lines), "numbers" for level numbers, "libertine" and "tip" for
# the gallery's name and description.
orvanel_font(ubuntu_big ${ORVANEL_FONT_SANS} 46 1 --latin)
orvanel_font(ubuntu_big_lowres ${ORVANEL_FONT_SANS} 34 1 --latin)
orvanel_font(ubuntip ${ORVANEL_FONT_SANS} 26 1 --latin)
orvanel_font(ubuntip_lowres ${ORVANEL_FONT_SANS} 19 1 --latin)
orvanel_font(info ${ORVANEL_FONT_SANS} 22 1 --latin)
orvanel_font(numbers ${ORVANEL_FONT_SANS_BOLD} 150 1 --chars "0123456789-")
orvanel_font(libertine ${ORVANEL_FONT_SERIF} 58 1 --latin)
orvanel_font(tip ${ORVANEL_FONT_SERIF_ITALIC} 30 1 --latin)
orvanel_font(chapter ${ORVANEL_FONT_DISPLAY} 72 2 --latin)
