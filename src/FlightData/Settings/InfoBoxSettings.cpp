#include "InfoBoxSettings.hpp"
#include "Foundation/OS/Translation.hpp"

void
InfoBoxSettings::Panel::Clear() noexcept
{
  name.clear();
  contents.fill(0);
  for (auto &t : texts) {
    t.title.clear();
    t.value.clear();
    t.comment.clear();
  }
  geometry = GLOBAL_GEOMETRY;
}

/* the first nine boxes of the circling, cruise, final glide and first
   auxiliary sets */
static constexpr std::uint8_t default_contents[4][9] = {
  {11, 7, 94, 1, 8, 10, 9, 2, 39},
  {11, 69, 94, 1, 12, 10, 6, 71, 5},
  {11, 69, 94, 1, 15, 10, 66, 71, 41},
  {14, 45, 11, 42, 18, 41, 39, 36, 61},
};

void
InfoBoxSettings::SetDefaults() noexcept
{
  use_final_glide = false;
  geometry = Geometry{0};
  title_scale = 100;
  use_colors = true;
  theme = 0;
  border_style = 2;

  for (auto &panel : panels)
    panel.Clear();

  panels[PANEL_CIRCLING].name = N_("Circling");
  panels[PANEL_CRUISE].name = N_("Cruise");
  panels[PANEL_FINAL_GLIDE].name = N_("FinalGlide");
  for (unsigned i = PREASSIGNED_PANELS; i < MAX_PANELS; ++i)
    panels[i].name.Format("AUX-%u", i - PREASSIGNED_PANELS + 1);

  for (unsigned p = 0; p < 4; ++p)
    for (unsigned j = 0; j < 9; ++j)
      panels[p].contents[j] = default_contents[p][j];
}
