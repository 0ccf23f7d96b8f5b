#include "FlarmProgressBar.hpp"
#include "FlightData/FLARM/FlarmData.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Controls/ProgressBar.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cstdio>

void
FlarmProgressBar::SetProgress(std::string_view _text,
                              unsigned _percentage) noexcept
{
  text = _text;
  percentage = std::min(_percentage, 100u);
  Invalidate();
}

void
FlarmProgressBar::OnPaint(Canvas &canvas)
{
  const PixelRect rc = GetClientRect();
  canvas.DrawFilledRectangle(rc, look.background_color);
  ProgressBar::DrawFramed(canvas, rc, percentage, 0, 100,
                          look.background_color);

  canvas.Select(look.text_font);
  canvas.SetTextColor(look.text_color);
  canvas.SetBackgroundTransparent();
  const int y = rc.top + (rc.GetHeight() - int(look.text_font.GetHeight())) / 2;
  canvas.DrawText({rc.left + int(Layout::GetTextPadding()), y}, text);
}

std::string
FormatFlarmProgress(const FlarmProgress &progress)
{
  char buffer[160];
  const unsigned pct = unsigned(std::clamp(progress.progress, 0, 100));
  if (progress.info.empty())
    std::snprintf(buffer, sizeof(buffer), "FLARM %s (%u%%)",
                  progress.operation.c_str(), pct);
  else
    std::snprintf(buffer, sizeof(buffer), "FLARM %s: %s (%u%%)",
                  progress.operation.c_str(), progress.info.c_str(), pct);
  return buffer;
}

void
UpdateFlarmProgress(std::unique_ptr<FlarmProgressBar> &bar,
                    ContainerWindow &parent, const PixelRect &client,
                    const DialogLook &look, const char *text,
                    unsigned percentage)
{
  unsigned horizontal_padding, vertical_padding;
  const int height = int(Layout::GetMinimumControlHeight(look.text_font,
                                                         horizontal_padding,
                                                         vertical_padding));
  PixelRect rc = client;
  rc.top = std::max(client.top, client.bottom - height);

  if (bar == nullptr) {
    bar = std::make_unique<FlarmProgressBar>(look);
    bar->Create(&parent, rc);
  } else
    bar->Move(rc);

  bar->SetProgress(text != nullptr ? text : "", percentage);
  bar->BringToTop();
  bar->Show();
}
