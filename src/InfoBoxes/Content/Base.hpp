#pragma once

#include "Toolkit/Canvas/PixelTypes.hpp"

#include <memory>

class Canvas;
class Widget;
struct InfoBoxData;

/**
 * One page of an InfoBox's dialog.  A list is a constant array that ends
 * with an entry whose caption and loader are both empty.
 */
struct InfoBoxPanel {
  /** a translation key */
  const char *caption;

  /** makes the page for the box with this index; null when the page is
      not available at the moment */
  std::unique_ptr<Widget> (*load)(unsigned id);

  constexpr bool IsEnd() const noexcept {
    return caption == nullptr && load == nullptr;
  }
};

/** What fills one InfoBox; owned by the window that shows it. */
class InfoBoxContent {
public:
  /** the index of the box within the set in effect */
  unsigned id = 0;

  InfoBoxContent() noexcept = default;
  virtual ~InfoBoxContent() noexcept;

  InfoBoxContent(const InfoBoxContent &) = delete;
  InfoBoxContent &operator=(const InfoBoxContent &) = delete;

  /** Fills the record from the current flight data. */
  virtual void Update(InfoBoxData &data) noexcept = 0;

  /** Returns true when the click was handled. */
  virtual bool HandleClick() noexcept;

  /** Paints graphics into @p rc; only called while the record's custom
      number is not 0. */
  virtual void OnCustomPaint(Canvas &canvas, const PixelRect &rc) noexcept;

  /** The pages of the box's dialog, or null. */
  virtual const InfoBoxPanel *GetDialogContent() noexcept;
};

using InfoBoxUpdateFunction = void (*)(InfoBoxData &data) noexcept;

/** A base type filled by a plain update function. */
class InfoBoxContentCallback : public InfoBoxContent {
  const InfoBoxUpdateFunction update;
  const InfoBoxPanel *const panels;

public:
  InfoBoxContentCallback(InfoBoxUpdateFunction _update,
                         const InfoBoxPanel *_panels) noexcept
    :update(_update), panels(_panels) {}

  InfoBoxUpdateFunction GetUpdateFunction() const noexcept {
    return update;
  }

  void Update(InfoBoxData &data) noexcept override;
  const InfoBoxPanel *GetDialogContent() noexcept override;
};

/** An extended type filled by a plain update function. */
class InfoBoxContentUpdate : public InfoBoxContent {
  const InfoBoxUpdateFunction update;

public:
  explicit InfoBoxContentUpdate(InfoBoxUpdateFunction _update) noexcept
    :update(_update) {}

  InfoBoxUpdateFunction GetUpdateFunction() const noexcept {
    return update;
  }

  void Update(InfoBoxData &data) noexcept override;
};


/** The contents about the active waypoint: a click shows its details. */
class InfoBoxContentNextWaypointBase : public InfoBoxContent {
public:
  bool HandleClick() noexcept override;
};

/** The wind contents: a click opens the wind settings. */
class InfoBoxContentWind : public InfoBoxContent {
public:
  bool HandleClick() noexcept override;
};

/** The altitude contents with the altitude pages. */
class InfoBoxContentAltitude : public InfoBoxContent {
public:
  const InfoBoxPanel *GetDialogContent() noexcept override;
};
