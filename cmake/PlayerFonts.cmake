# The fonts the player draws with, copied beside it from the distribution's font packages (scripts/setup
# installs them): the renderer's default and monospace fonts, and the overlay UI's.
set(TV_PLAYER_FONTS
  "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf|opensans/OpenSans-Regular.ttf"
  "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf|DejaVu/DejaVuSansMono.ttf"
  "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf|Roboto/Roboto-Regular.ttf"
  "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf|Roboto/Roboto-Bold.ttf"
  "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Italic.ttf|Roboto/Roboto-Italic.ttf"
  "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf|Roboto/Roboto-Medium.ttf"
  "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf|FontAwesome/fontawesome-webfont.ttf"
  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf|Fallback/DejaVuSans.ttf")
set(TV_PLAYER_FONT_OUTPUTS)
foreach(ENTRY ${TV_PLAYER_FONTS})
  string(REPLACE "|" ";" PARTS "${ENTRY}")
  list(GET PARTS 0 SOURCE)
  list(GET PARTS 1 TARGET)
  if(NOT EXISTS ${SOURCE})
    message(FATAL_ERROR "The font ${SOURCE} is missing; scripts/setup installs the font packages")
  endif()
  set(OUTPUT ${CMAKE_BINARY_DIR}/MirelRuntime/Resources/Fonts/${TARGET})
  add_custom_command(OUTPUT ${OUTPUT} COMMAND ${CMAKE_COMMAND} -E copy ${SOURCE} ${OUTPUT} DEPENDS ${SOURCE}
                     COMMENT "Copying font ${TARGET}")
  list(APPEND TV_PLAYER_FONT_OUTPUTS ${OUTPUT})
endforeach()
add_custom_target(PlayerFonts ALL DEPENDS ${TV_PLAYER_FONT_OUTPUTS})
