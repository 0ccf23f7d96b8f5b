#include "MovingMap/AirspaceLabelPainter.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/UTF8.hpp"
#include "Gauges/TextInBox.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/AirspaceLook.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

int
ScaleLabelLength(unsigned pixels) noexcept
{
  return int(std::uint64_t(pixels) * Layout::scale_1024 / 1024);
}

void
FormatAirspaceLabelAltitude(const AirspaceAltitude &a,
                            std::array<char, 32> &out) noexcept
{
  switch (a.reference) {
  case AltitudeDatum::STD:
    std::snprintf(out.data(), out.size(), "FL%d",
                  int(std::lround(a.flight_level)));
    return;
  case AltitudeDatum::AGL:
    if (a.IsTerrain())
      std::snprintf(out.data(), out.size(), "GND");
    else
      std::snprintf(out.data(), out.size(), "%d AGL",
                    int(std::lround(Units::ToUserAltitude(a.altitude_above_terrain))));
    return;
  case AltitudeDatum::MSL:
  default:
    std::snprintf(out.data(), out.size(), "%d",
                  int(std::lround(Units::ToUserAltitude(a.altitude))));
    return;
  }
}

bool
AirspaceLabelList::Add(const GeoPoint &center, AirspaceClass airspace_class,
                       const AirspaceAltitude &base,
                       const AirspaceAltitude &top,
                       const AbstractAirspace *airspace) noexcept
{
  if (count >= CAPACITY)
    return false;
  labels[count++] = {center, airspace_class, base, top, airspace};
  return true;
}

void
AirspaceLabelList::Sort(const std::array<bool, AIRSPACECLASSCOUNT> &flags) noexcept
{
  const auto flagged = [&flags](const Label &l) noexcept {
    const unsigned c = unsigned(l.airspace_class);
    return c < flags.size() && flags[c];
  };
  std::sort(labels.begin(), labels.begin() + count,
            [&](const Label &a, const Label &b) noexcept {
    const bool fa = flagged(a), fb = flagged(b);
    if (fa != fb)
      return fa;
    if (a.base.altitude != b.base.altitude)
      return a.base.altitude > b.base.altitude;
    return std::less<const AbstractAirspace *>{}(a.airspace, b.airspace);
  });
}

std::optional<AirspaceLabelPlacement>
TryAirspaceLabelPlacement(PixelPoint p, PixelSize size, int m,
                          const PixelRect &screen, LabelBlock *block,
                          unsigned kind) noexcept
{
  const int w = int(size.width), h = int(size.height);
  if (w == 0 || h == 0 || kind > 7)
    return std::nullopt;

  /* right of, or left of, the point by the box width and margins */
  const int right = p.x + w / 2 + 2 * m + 1;
  const int left = p.x - w / 2 - 2 * m - w - 1;
  int x, y;
  switch (kind) {
  case 0: x = p.x - w / 2; y = p.y; break;
  case 1: x = p.x - w / 2; y = p.y - 2 * m - h - 1; break;
  case 2: x = right; y = p.y - h / 2; break;
  case 3: x = left; y = p.y - h / 2; break;
  case 4: x = right; y = p.y + h + 2 * m + 1; break;
  case 5: x = left; y = p.y + h + 2 * m + 1; break;
  case 6: x = right; y = p.y - 2 * m - h - 1 - h / 2; break;
  default: x = left; y = p.y - 2 * m - h - 1 - h / 2; break;
  }

  if (x - m < screen.left || y - m < screen.top ||
      x + w + m > screen.right || y + h + m > screen.bottom)
    return std::nullopt;

  if (block != nullptr &&
      !block->Check(PixelRect{x - m, y - m, x + w + m, y + h + m}))
    return std::nullopt;

  return AirspaceLabelPlacement{PixelRect{x, y, x + w, y + h},
                                std::uint8_t(kind)};
}

std::optional<AirspaceLabelPlacement>
FindAirspaceLabelPlacement(PixelPoint p, PixelSize size, int margin,
                           const PixelRect &screen, LabelBlock *block,
                           std::optional<AirspaceLabelCandidate> remembered) noexcept
{
  if (remembered)
    if (auto placement = TryAirspaceLabelPlacement(p, size, margin, screen,
                                                   block, remembered->kind))
      return placement;

  for (unsigned kind = 0; kind < 8; ++kind) {
    if (remembered && kind == remembered->kind)
      continue;
    if (auto placement = TryAirspaceLabelPlacement(p, size, margin, screen,
                                                   block, kind))
      return placement;
  }
  return std::nullopt;
}

static bool
IsBlank(std::string_view s) noexcept
{
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (unsigned char)c <= 32;
  });
}

void
FormatNotamLabelText(std::string_view name,
                     std::array<char, NotamLabelCluster::TEXT_SIZE> &out) noexcept
{
  if (name.empty() || !ValidateUTF8View(name) || IsBlank(name) ||
      name.find('\0') != name.npos) {
    const char *fallback = TranslateTextInContext("Status", "NOTAM");
    CopyTruncateCharacters(out.data(), out.size(), fallback, 40);
    return;
  }

  /* whole characters only: at most 40 of them and 60 bytes */
  std::size_t n = 0, chars = 0;
  while (n < name.size() && chars < 40) {
    const std::size_t l = UTF8SequenceLength((unsigned char)name[n]);
    if (l == 0 || n + l > 60 || n + l > name.size())
      break;
    n += l;
    ++chars;
  }

  for (std::size_t i = 0; i < n; ++i)
    out[i] = name[i] == '\r' || name[i] == '\n' ? ' ' : name[i];

  std::size_t length = n;
  if (n < name.size())
    for (unsigned i = 0; i < 3 && length + 1 < out.size(); ++i)
      out[length++] = '.';
  out[length] = '\0';
}

void
AirspaceLabelPainter::Draw(Canvas &canvas, const WindowProjection &projection,
                           Predicate visible,
                           const std::array<bool, AIRSPACECLASSCOUNT> &ordering,
                           bool airspace_labels, bool notam_labels,
                           LabelBlock &block)
{
  labels.Clear();
  n_clusters = 0;

  if (!airspace_labels)
    ClearMemory();

  if ((!airspace_labels && !notam_labels) || airspaces == nullptr ||
      airspaces->IsEmpty()) {
    ClearMemory();
    return;
  }

  if (airspace_labels) {
    CollectLabels(projection, visible);
    labels.Sort(ordering);
  }

  if (look.name_font != nullptr)
    canvas.Select(*look.name_font);
  canvas.SetTextColor(look.label_text_color);
  canvas.SetBackgroundTransparent();
  canvas.Select(Brush(look.label_background_color));
  canvas.Select(Pen(1, look.label_text_color));

  if (airspace_labels)
    DrawAirspaceLabels(canvas, projection, block);

  if (notam_labels) {
    CollectNotams(projection, visible);
    DrawClusters(canvas, projection.GetScreenRect(), block);
  }
}

void
AirspaceLabelPainter::CollectLabels(const WindowProjection &projection,
                                    Predicate visible)
{
  airspaces->QueryWithinRange(projection.GetGeoScreenCenter(),
                              projection.GetScreenDistanceMeters(),
                              [&](const Airspace &value) {
    const AbstractAirspace &a = value.GetAirspace();
    if (visible(a))
      labels.Add(a.GetCenter(), a.GetClassOrType(), a.GetBase(), a.GetTop(), &a);
  });
}

std::optional<AirspaceLabelCandidate>
AirspaceLabelPainter::FindMemory(const AbstractAirspace *airspace) const noexcept
{
  const auto end = memory.begin() + memory_count;
  const auto i = std::lower_bound(memory.begin(), end, airspace,
                                  [](const Memory &m, const AbstractAirspace *a) {
    return std::less<const AbstractAirspace *>{}(m.airspace, a);
  });
  if (i != end && i->airspace == airspace)
    return i->candidate;
  return std::nullopt;
}

void
AirspaceLabelPainter::DrawAirspaceLabels(Canvas &canvas,
                                         const WindowProjection &projection,
                                         LabelBlock &block)
{
  if (airspaces->GetSerial() != database_serial ||
      look.serial != look_serial ||
      projection.GetScreenWidth() != screen_width ||
      projection.GetScreenHeight() != screen_height) {
    ClearMemory();
    database_serial = airspaces->GetSerial();
    look_serial = look.serial;
    screen_width = projection.GetScreenWidth();
    screen_height = projection.GetScreenHeight();
  }

  const PixelRect &screen = projection.GetScreenRect();
  std::size_t n = 0;
  for (const auto &label : labels) {
    const auto remembered = FindMemory(label.airspace);
    const auto kind = DrawLabel(canvas, projection.GeoToScreen(label.center),
                                screen, label, block, remembered);
    /* a label not drawn this time keeps what it had; airspaces without a
       label are pruned by not being carried over */
    if (kind)
      next_memory[n++] = {label.airspace, {*kind}};
    else if (remembered)
      next_memory[n++] = {label.airspace, *remembered};
  }

  std::sort(next_memory.begin(), next_memory.begin() + n,
            [](const Memory &a, const Memory &b) {
    return std::less<const AbstractAirspace *>{}(a.airspace, b.airspace);
  });
  std::swap(memory, next_memory);
  memory_count = n;
}

std::optional<std::uint8_t>
AirspaceLabelPainter::DrawLabel(Canvas &canvas, PixelPoint p,
                                const PixelRect &screen,
                                const AirspaceLabelList::Label &label,
                                LabelBlock &block,
                                std::optional<AirspaceLabelCandidate> remembered)
{
  std::array<char, 32> top, base;
  FormatAirspaceLabelAltitude(label.top, top);
  FormatAirspaceLabelAltitude(label.base, base);

  const PixelSize top_size = canvas.CalcTextSize(top.data());
  const PixelSize base_size = canvas.CalcTextSize(base.data());
  const int padding = int(Layout::text_padding);
  const PixelSize size{std::max(top_size.width, base_size.width) + 2 * padding,
                       top_size.height + base_size.height};

  const auto placement = FindAirspaceLabelPlacement(p, size, padding, screen,
                                                    &block, remembered);
  if (!placement)
    return std::nullopt;

  const PixelRect &rc = placement->box;
  canvas.DrawRectangle(rc);

  const Pen text_pen = canvas.GetPen();
  canvas.Select(Pen(1, look.label_line_color));
  const int middle = rc.top + int(size.height) / 2;
  canvas.DrawLine({rc.left + padding, middle}, {rc.right - padding, middle});
  canvas.Select(text_pen);

  canvas.DrawText({rc.right - padding - int(top_size.width), rc.top},
                  top.data());
  canvas.DrawText({rc.right - padding - int(base_size.width),
                   rc.bottom - int(base_size.height)},
                  base.data());
  return placement->kind;
}

void
AirspaceLabelPainter::AddNotam(PixelPoint p, std::string_view name) noexcept
{
  const int near = ScaleLabelLength(20);
  NotamLabelCluster *cluster = nullptr;
  for (std::size_t i = 0; i < n_clusters; ++i)
    if (std::abs(clusters[i].x - p.x) <= near &&
        std::abs(clusters[i].y - p.y) <= near) {
      cluster = &clusters[i];
      break;
    }

  if (cluster == nullptr) {
    if (n_clusters >= clusters.size())
      return;
    cluster = &clusters[n_clusters++];
    cluster->x = p.x;
    cluster->y = p.y;
    cluster->count = 0;
    cluster->n_texts = 0;
  }

  ++cluster->count;
  if (cluster->n_texts < NotamLabelCluster::MAX_TEXTS)
    FormatNotamLabelText(name, cluster->texts[cluster->n_texts++]);
}

static GeoBounds
GetGeoBounds(const AbstractAirspace &a) noexcept
{
  if (a.GetShape() == AirspaceShape::CIRCLE) {
    /* the border of a circle lies outside it, for the search index */
    const auto &circle = static_cast<const AirspaceCircle &>(a);
    GeoBounds bounds(circle.GetCenter());
    for (double degrees : {0., 90., 180., 270.})
      bounds.Extend(FindLatitudeLongitude(circle.GetCenter(),
                                          Angle::Degrees(degrees),
                                          circle.GetRadius()));
    return bounds;
  }

  GeoBounds bounds = GeoBounds::Invalid();
  for (const auto &point : a.GetPoints()) {
    if (!bounds.IsValid())
      bounds = GeoBounds(point.GetLocation());
    else
      bounds.Extend(point.GetLocation());
  }
  return bounds;
}

void
AirspaceLabelPainter::CollectNotams(const WindowProjection &projection,
                                    Predicate visible)
{
  const GeoBounds &screen_bounds = projection.GetScreenBounds();
  airspaces->QueryWithinRange(projection.GetGeoScreenCenter(),
                              projection.GetScreenDistanceMeters(),
                              [&](const Airspace &value) {
    const AbstractAirspace &a = value.GetAirspace();
    if (a.GetType() != AbstractAirspace::NOTAM_TYPE || !visible(a))
      return;

    GeoBounds bounds = GetGeoBounds(a);
    if (!bounds.IsValid() || !screen_bounds.IsValid() ||
        !bounds.Overlaps(screen_bounds))
      return;

    std::optional<PixelPoint> p = projection.GeoToScreenIfVisible(a.GetCenter());
    if (!p && bounds.IntersectWith(screen_bounds))
      /* the centre is off screen: the middle of the visible part */
      p = projection.GeoToScreenIfVisible(bounds.GetCenter());
    if (!p)
      return;

    AddNotam(*p, a.GetName());
  });
}

unsigned
GetNotamClusterLines(const NotamLabelCluster &cluster,
                     std::array<const char *, 3> &lines,
                     std::array<char, 32> &more) noexcept
{
  if (cluster.count <= 3) {
    const unsigned n = std::min(cluster.count, std::uint32_t(cluster.n_texts));
    for (unsigned i = 0; i < n; ++i)
      lines[i] = cluster.texts[i].data();
    return n;
  }

  lines[0] = cluster.texts[0].data();
  lines[1] = cluster.texts[1].data();
  std::snprintf(more.data(), more.size(), TranslateText("+ %u NOTAMs"),
                unsigned(cluster.count - 2));
  lines[2] = more.data();
  return 3;
}

void
AirspaceLabelPainter::DrawClusters(Canvas &canvas, const PixelRect &screen,
                                   LabelBlock &block) noexcept
{
  const int s1 = ScaleLabelLength(18), s2 = ScaleLabelLength(12);
  const Font *font = canvas.GetFont();
  const int step = int(font != nullptr ? font->GetHeight() : 0) +
    ScaleLabelLength(2) + int(Layout::text_padding);
  const TextInBoxMode mode{TextInBoxMode::ROUNDED_WHITE, TextInBoxMode::CENTER,
                           TextInBoxMode::MIDDLE, 1};

  for (std::size_t c = 0; c < n_clusters; ++c) {
    const NotamLabelCluster &cluster = clusters[c];
    if (cluster.count == 0)
      continue;

    int base_y = cluster.y;
    if (cluster.y - s1 > screen.top + s2)
      base_y = cluster.y - s1;
    else if (cluster.y + s1 < screen.bottom - s2)
      base_y = cluster.y + s1;

    std::array<const char *, 3> texts;
    std::array<char, 32> more;
    const unsigned lines = GetNotamClusterLines(cluster, texts, more);
    if (lines == 0)
      continue;
    const int offset = -(int(lines - 1) * step / 2);

    for (unsigned i = 0; i < lines; ++i)
      TextInBox(canvas, texts[i],
                {cluster.x, base_y + offset + int(i) * step},
                mode, screen, &block);
  }
}
