#pragma once

// Finds the game's data: the archive key, the data folder or its archive, and the archives
// inside the data folder, and sets the archive reader up for them.

// 0 when the data can be read; -1 after a message box naming what cannot be read.
int SetUpArchives();
