#include "InfoBoxGroupsDataField.hpp"
#include "InfoBoxGroups.hpp"

void
InfoBoxGroupsDataField::UpdateText()
{
  char buffer[256];
  SetValue(FormatInfoBoxGroups(mask, buffer, sizeof(buffer)));
}
