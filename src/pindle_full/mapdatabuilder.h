#pragma once
// The map data builder: a developer tool that brings the map data file into line with the
// level list after levels were added. UpdateLevelMapData, in this order:
//   1. makes the level thumbnails (levelthumbnails.h);
//   2. reads "data/map/map_data.xml" (none: an empty graph);
//   3. appends a default entry (next id, at (512, 384), type 0, no stars, island 0) for every
//      level of the list that no entry names exactly (case counts);
//   4. appends to the level list every entry's file that it does not hold;
//   5. saves the list with its progress to "data/player_level_list.xml";
//   6. clears the progress in memory and
//   7. saves the list to the shipped "data/level_list.xml", its version never below the
//      version that file had;
//   8. brings the progress back: read again from the player's file when step 5 wrote it, else
//      from a copy taken before step 6, so a folder that cannot be written loses no stars;
//   9. writes the map data to "data/map/map_data.xml" (entries, then connections).
// Every path is plain (the program's working folder, never the user data folder); missing
// folders are made. A file that cannot be written logs one line and the other steps still
// run. A second run changes nothing. Blocking, main thread only.

namespace pindle {

void UpdateLevelMapData();

}  // namespace pindle
