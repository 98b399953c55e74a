// Scans chosen while the program runs are read without stopping the window: the reader's child
// is awaited on a thread of its own, while the main loop keeps drawing the volume on screen and
// the status line shows the read's progress ("Reading 'head.nii.gz' (3 s): NIfTI, int16, ...
// Esc cancels"). When the child is done, the rest of the load sequence runs as for any volume;
// a read that is cancelled (Esc) or refused leaves the volume, the panel and the view as they
// were. Volumes and the command line's scan load as before, in the foreground.
#pragma once

#include <string>

// For the panel's loads: a scan starts reading in the background (and false is returned: the
// browser stays as it is until the read ends); anything else loads as loadDataSet does.
bool loadWhileDrawing(const std::string& path);

// Stops the read in progress; false when none runs.
bool cancelBackgroundRead();

bool backgroundReadRunning();
