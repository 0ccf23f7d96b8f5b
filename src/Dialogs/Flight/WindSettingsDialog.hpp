#pragma once

#include <memory>

class Angle;
class Widget;

/** A wind bearing as shown: whole degrees 0..359 (359.6 shows 0). */
[[gnu::const]] unsigned
WindBearingDegrees(Angle bearing) noexcept;

/** The estimator switches: the configuration page (no manual wind). */
std::unique_ptr<Widget>
CreateWindConfigPanel();

/** The in-flight wind dialog with the manual wind and "Clear". */
void
ShowWindSettingsDialog();
