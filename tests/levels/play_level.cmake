# One level played by the autopilot in a fresh data folder: the game must exit 0 with exactly one
# result line saying the level was completed with at most one cargo item lost: with three stars
# by the analog autopilot, with at least two by the keyboard driver (DRIVER=keys).
#   cmake -DGAME=path -DLEVEL=T:N -DDATA_DIR=dir [-DDRIVER=keys] -P play_level.cmake
file(REMOVE_RECURSE "${DATA_DIR}")
file(MAKE_DIRECTORY "${DATA_DIR}")
set(pilot --autopilot)
set(stars 3)
if(DRIVER STREQUAL "keys")
  set(pilot --autopilot keys)
  set(stars "[23]")
endif()
execute_process(
  COMMAND "${GAME}" --headless ${pilot} --level "${LEVEL}" --data-dir "${DATA_DIR}"
  OUTPUT_VARIABLE out
  ERROR_FILE "${DATA_DIR}/stderr.log"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "level ${LEVEL}: the game exited with ${rc} (log: ${DATA_DIR}/stderr.log)\n${out}")
endif()
string(REGEX MATCHALL "result:[^\n]*" results "${out}")
list(LENGTH results count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "level ${LEVEL}: expected one result line, got ${count}:\n${out}")
endif()
string(REPLACE ":" ";" parts "${LEVEL}")
list(GET parts 0 theme)
list(GET parts 1 level)
set(want "^result: complete theme=${theme} level=${level} stars=${stars} time_left=[0-9]+\\.[0-9]+ cargo_lost=[01]$")
if(NOT results MATCHES "${want}")
  message(FATAL_ERROR "level ${LEVEL}: ${results}")
endif()
# The result line comes once the outcome is stored: the data folder holds the stars and the coins.
file(WRITE "${DATA_DIR}/check.txt" "pref get levelstars\npref get totalcoins\n")
execute_process(
  COMMAND "${GAME}" --headless --data-dir "${DATA_DIR}" --script "${DATA_DIR}/check.txt"
  OUTPUT_VARIABLE stored
  ERROR_QUIET
  RESULT_VARIABLE rc)
math(EXPR before "${level} - 1")
string(REGEX MATCH "pref levelstars: ([0-9]+)" _ "${stored}")
set(stored_stars "${CMAKE_MATCH_1}")
string(REGEX MATCH "pref totalcoins: ([0-9]+)" _ "${stored}")
set(coins "${CMAKE_MATCH_1}")
if(stored_stars STREQUAL "" OR coins STREQUAL "" OR coins LESS_EQUAL 0)
  message(FATAL_ERROR "level ${LEVEL}: the data folder does not hold the outcome:\n${stored}")
endif()
string(SUBSTRING "${stored_stars}" ${before} 1 star)
if(NOT star MATCHES "^${stars}$")
  message(FATAL_ERROR "level ${LEVEL}: stored stars ${stored_stars} lack the ${stars} of level ${level}")
endif()
message(STATUS "${results}")
