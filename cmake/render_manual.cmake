# Renders the Windows manual as a plain text file for systems without a man
# reader: ASCII, no overstrike, CR LF line ends. The page holds both
# manuals; a copy with its register `windows` set to 1 (PAGE) is rendered.
#   cmake -DRENDERER=<mandoc or groff> -DINPUT=kovrel.1 -DPAGE=kovrel-windows.1
#         -DOUTPUT=kovrel.txt -P render_manual.cmake
file(READ "${INPUT}" page)
string(REGEX MATCHALL "\n\\.nr windows 0\n" switches "${page}")
list(LENGTH switches count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "${INPUT}: no single line \".nr windows 0\" to switch")
endif()
string(REPLACE "\n.nr windows 0\n" "\n.nr windows 1\n" page "${page}")
file(WRITE "${PAGE}" "${page}")

get_filename_component(tool "${RENDERER}" NAME_WE)
if(tool STREQUAL "groff")
  # -P-cbou: plain characters instead of escape sequences or overstrike.
  set(command "${RENDERER}" -man -T ascii -P-cbou -rLL=78n -rHY=0 "${PAGE}")
else()
  set(command "${RENDERER}" -T ascii -O width=78 "${PAGE}")
endif()
execute_process(COMMAND ${command} OUTPUT_VARIABLE text
                RESULT_VARIABLE status ERROR_VARIABLE messages)
if(NOT status EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "cannot render ${PAGE} with ${RENDERER}: ${messages}")
endif()

# Bold and underline may still come as "X<BS>X" and "_<BS>X"; keep the
# letter only.
string(ASCII 8 backspace)
string(REGEX REPLACE "[^\n]${backspace}" "" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
