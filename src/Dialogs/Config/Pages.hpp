#pragma once

#include <memory>

class Widget;

/* The factories of the settings pages, shared by the configuration
   dialog's table and the internal links. */

/** The "Logger" page over the running logger settings. */
std::unique_ptr<Widget>
CreateLoggerConfigPage();
