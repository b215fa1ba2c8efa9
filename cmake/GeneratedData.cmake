# Data generated at build time: the small stroked font from the Hershey Simplex file and the
# text-screen fonts from the console fonts, each turned into a C++ table by a host program in
# tools/fontgen; and the help text, embedded byte for byte. Sets DORV_GENERATED_SOURCES and DORV_GENERATED_TARGETS for the library.

set(DORV_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${DORV_GENERATED_DIR})

foreach(generator hershey_gen psf_gen)
  add_executable(dorv_${generator} ${CMAKE_CURRENT_SOURCE_DIR}/tools/fontgen/${generator}.cpp)
  target_include_directories(dorv_${generator} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
endforeach()

# ---------------------------------------------------------------- stroked font
add_custom_command(
  OUTPUT ${DORV_GENERATED_DIR}/stroke_font.cpp
  COMMAND dorv_hershey_gen ${DORV_HERSHEY_FILE} ${DORV_GENERATED_DIR}/stroke_font.cpp
  DEPENDS dorv_hershey_gen ${DORV_HERSHEY_FILE}
  COMMENT "Generating the stroked font from ${DORV_HERSHEY_FILE}"
  VERBATIM)

# ---------------------------------------------------------------- console fonts
# The console fonts may be gzip-compressed (gzip -dcf passes plain files through).
function(dorv_console_font source height table)
  set(psf ${DORV_GENERATED_DIR}/console_font_${height}.psf)
  set(output ${DORV_GENERATED_DIR}/console_font_${height}.cpp)
  add_custom_command(
    OUTPUT ${psf}
    COMMAND sh -c "gzip -dcf \"$1\" > \"$2\"" sh ${source} ${psf}
    DEPENDS ${source}
    VERBATIM)
  add_custom_command(
    OUTPUT ${output}
    COMMAND dorv_psf_gen ${psf} ${output} ${table} ${height}
    DEPENDS dorv_psf_gen ${psf}
    COMMENT "Generating the 8 x ${height} text-screen font from ${source}"
    VERBATIM)
endfunction()
dorv_console_font(${DORV_CONSOLE_FONT_16} 16 CONSOLE_FONT_16)
dorv_console_font(${DORV_CONSOLE_FONT_8} 8 CONSOLE_FONT_8)

# ---------------------------------------------------------------- help text
set(DORV_HELP_FILE ${CMAKE_CURRENT_SOURCE_DIR}/src/panels/help/dorv_help.txt)
add_custom_command(
  OUTPUT ${DORV_GENERATED_DIR}/help_text.cpp
  COMMAND ${CMAKE_COMMAND} -DINPUT=${DORV_HELP_FILE} -DOUTPUT=${DORV_GENERATED_DIR}/help_text.cpp
          -DNAME=DORV_HELP_TEXT -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedText.cmake
  DEPENDS ${DORV_HELP_FILE} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EmbedText.cmake
  COMMENT "Embedding the help text"
  VERBATIM)

set(DORV_GENERATED_SOURCES
  ${DORV_GENERATED_DIR}/stroke_font.cpp
  ${DORV_GENERATED_DIR}/console_font_16.cpp
  ${DORV_GENERATED_DIR}/console_font_8.cpp
  ${DORV_GENERATED_DIR}/help_text.cpp)
add_custom_target(dorv_generated_fonts DEPENDS ${DORV_GENERATED_SOURCES})
set(DORV_GENERATED_TARGETS dorv_generated_fonts)
