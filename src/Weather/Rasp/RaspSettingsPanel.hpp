#pragma once

#include <memory>

class Widget;

/** The "RASP" page of the weather settings: the file, its updates, the
    overlay's look and the current page's RASP layer and time. */
std::unique_ptr<Widget>
CreateRaspSettingsPanel();
