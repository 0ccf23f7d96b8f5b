#include "Panels.hpp"
#include "Base.hpp"

/* the pages themselves come with the access dialog; until then the lists
   hold only their end marker */

namespace InfoBoxPanels {

const InfoBoxPanel altitude[] = {
  {nullptr, nullptr},
};

const InfoBoxPanel simulator[] = {
  {nullptr, nullptr},
};

const InfoBoxPanel atc_radial[] = {
  {nullptr, nullptr},
};

} // namespace InfoBoxPanels
