#pragma once

#include <memory>

class Widget;

/* The InfoBox panels of the altitude and the radial to ATC. */

std::unique_ptr<Widget>
CreateAltitudeInfoPanel();

std::unique_ptr<Widget>
CreateAltitudeSetupPanel();

std::unique_ptr<Widget>
CreateATCReferencePanel();

std::unique_ptr<Widget>
CreateATCSetupPanel();
