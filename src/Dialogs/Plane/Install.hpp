#pragma once

/** "Setup" "Plane" and "Profile", the start-up profile chooser. */
void
InstallPlaneAndProfileDialogs() noexcept;
