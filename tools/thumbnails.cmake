# The shipped level thumbnails: the built program, run in the game's working folder on an
# empty private HOME with SDL's dummy drivers, starts the manager task, runs its line
# "Game::DevCreateThumbnails()" and quits; then every level of the shipped list must have its
# three files in game/cache/ (git-ignored). The run's log.txt is moved into the scratch folder
# and a log of an earlier run put back, so nothing else of game/ changes.
# Arguments: -DPINDLE=<executable> -DGAME=<game folder> -DWORK=<scratch folder> -DSTAMP=<file>
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home")
file(WRITE "${WORK}/thumbnails.txt"
  "taskload(d3d)\n"
  "starttask(window, Window, 1000, 1024, 768)\n"
  "starttask(gfx, Gfx, 900)\n"
  "d3d_use_sprite_device = 0\n"
  "starttask(pindle, Game)\n"
  "Game::DevCreateThumbnails()\n"
  "quit()\n")
# A log already in game/ is the player's last run's: it is put aside and back afterwards.
if(EXISTS "${GAME}/log.txt")
  file(RENAME "${GAME}/log.txt" "${WORK}/previous_log.txt")
endif()
set(ENV{HOME} "${WORK}/home")
set(ENV{XDG_DATA_HOME} "${WORK}/home/data")
set(ENV{XDG_DOCUMENTS_DIR} "${WORK}/home/docs")
set(ENV{SDL_VIDEODRIVER} dummy)
set(ENV{SDL_AUDIODRIVER} dummy)
execute_process(COMMAND "${PINDLE}" "${WORK}/thumbnails.txt" WORKING_DIRECTORY "${GAME}"
                RESULT_VARIABLE result OUTPUT_FILE "${WORK}/output.txt" ERROR_FILE "${WORK}/output.txt")
# The run's log goes with the run: copies of game/ must not start with it.
if(EXISTS "${GAME}/log.txt")
  file(RENAME "${GAME}/log.txt" "${WORK}/log.txt")
endif()
if(EXISTS "${WORK}/previous_log.txt")
  file(RENAME "${WORK}/previous_log.txt" "${GAME}/log.txt")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the thumbnail run ended with ${result} (see ${WORK}/output.txt and ${WORK}/log.txt)")
endif()
file(READ "${GAME}/data/level_list.xml" list)
string(REGEX MATCHALL "filename=\"[^\"]+\"" levels "${list}")
foreach(level IN LISTS levels)
  string(REGEX REPLACE "^filename=\"(.*)\"$" "\\1" level "${level}")
  get_filename_component(name "${level}" NAME_WLE)
  foreach(suffix _dd.xml _big_thumb.png _small_thumb.png)
    if(NOT EXISTS "${GAME}/cache/${name}${suffix}")
      message(FATAL_ERROR "the thumbnail run made no cache/${name}${suffix} (see ${WORK}/log.txt)")
    endif()
  endforeach()
endforeach()
file(TOUCH "${STAMP}")
