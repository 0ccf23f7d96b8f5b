#include "Base.hpp"
#include "InfoBoxes/Data.hpp"
#include "Dialogs.hpp"
#include "Panels.hpp"
#include "Shared.hpp"

InfoBoxContent::~InfoBoxContent() noexcept = default;

bool
InfoBoxContent::HandleClick() noexcept
{
  return false;
}

void
InfoBoxContent::OnCustomPaint(Canvas &, const PixelRect &) noexcept
{
}

const InfoBoxPanel *
InfoBoxContent::GetDialogContent() noexcept
{
  return nullptr;
}

void
InfoBoxContentCallback::Update(InfoBoxData &data) noexcept
{
  update(data);
}

const InfoBoxPanel *
InfoBoxContentCallback::GetDialogContent() noexcept
{
  return panels;
}

void
InfoBoxContentUpdate::Update(InfoBoxData &data) noexcept
{
  update(data);
}

bool
InfoBoxContentNextWaypointBase::HandleClick() noexcept
{
  return ShowActiveWaypointDetails();
}

bool
InfoBoxContentWind::HandleClick() noexcept
{
  RunDialog([]{ InfoBoxDialogs::GetSettingsDialogs().ShowWindSettings(); });
  return true;
}

const InfoBoxPanel *
InfoBoxContentAltitude::GetDialogContent() noexcept
{
  return InfoBoxPanels::altitude;
}
