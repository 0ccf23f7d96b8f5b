#pragma once

#include "Foundation/Util/TestSeam.hpp"

class MainWindow;

/** Runs the UI event loop until the main window closes; returns 0. */
int
RunMainLoop(MainWindow &main_window);

/** Called once per pass after the first frame was presented
    (benchmark).  Default: nothing. */
inline TestSeam<void()> first_frame_presented{[] {}};
