#pragma once

#include "FlightData/Settings/PageSettings.hpp"
#include "Forms/DataField/DataField.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"

#include <functional>

struct InfoBoxSettings;

/**
 * The six rows that edit one page: main area, base map, InfoBox set,
 * bottom area, weather overlay and its layer.  Every accepted change
 * normalises the page and goes to the listener.
 */
class PageLayoutEditWidget final : public RowFormWidget, DataFieldListener {
public:
  class Listener {
  public:
    virtual void OnModified(const PageLayout &layout) noexcept = 0;

  protected:
    ~Listener() noexcept = default;
  };

  enum Row : unsigned { MAIN, BASE_MAP, INFOBOXES, BOTTOM, OVERLAY, LAYER };

  /** "InfoBoxes" choices besides the sets 0..7 */
  static constexpr unsigned INFOBOXES_NONE = 28672;
  static constexpr unsigned INFOBOXES_AUTO = 28673;
  /** the id of a choice that stands for nothing */
  static constexpr unsigned NO_CHOICE = unsigned(-1);

  /** Shows a message box (text, caption). */
  using MessageFunction = std::function<void(const char *, const char *)>;

private:
  PageLayout value;
  Listener *listener;
  const InfoBoxSettings &info_boxes;
  MessageFunction message;

public:
  PageLayoutEditWidget(const DialogLook &look, Listener *listener,
                       const InfoBoxSettings &info_boxes,
                       MessageFunction message = {}) noexcept;

  const PageLayout &GetValue() const noexcept {
    return value;
  }

  /** Loads @p layout (normalised first) into every row. */
  void SetValue(const PageLayout &layout) noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;

  /** Focuses the next usable row after the focused one; false when
      there is none. */
  bool FocusNextRow() noexcept;
  /** Focuses the last usable row. */
  void FocusLastRow() noexcept;

private:
  [[gnu::pure]] bool IsRowUsable(unsigned row) const noexcept;
  void LoadRows() noexcept;
  void RebuildLayerRow() noexcept;
  void UpdateRowStates() noexcept;
  /** Normalises, reloads the dependent rows and tells the listener. */
  void Accept() noexcept;

  /* DataFieldListener */
  void OnModified(DataField &df) noexcept override;
};
