# Renders the manual page as a plain text file for systems without a man
# reader: ASCII, no overstrike, CR LF line ends.
#   cmake -DRENDERER=<mandoc or groff> -DINPUT=kovrel.1 -DOUTPUT=kovrel.txt
#         -P render_manual.cmake
get_filename_component(tool "${RENDERER}" NAME_WE)
if(tool STREQUAL "groff")
  # -P-cbou: plain characters instead of escape sequences or overstrike.
  set(command "${RENDERER}" -man -T ascii -P-cbou -rLL=78n -rHY=0 "${INPUT}")
else()
  set(command "${RENDERER}" -T ascii -O width=78 "${INPUT}")
endif()
execute_process(COMMAND ${command} OUTPUT_VARIABLE text
                RESULT_VARIABLE status ERROR_VARIABLE messages)
if(NOT status EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "cannot render ${INPUT} with ${RENDERER}: ${messages}")
endif()

# Bold and underline may still come as "X<BS>X" and "_<BS>X"; keep the
# letter only.
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
