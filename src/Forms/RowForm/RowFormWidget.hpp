#pragma once

#include "WindowControl.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Units/Unit.hpp"

#include <boost/container/static_vector.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct DialogLook;
class Button;
class ContainerWindow;
class DataFieldFloat;
class PanelControl;

/**
 * A column of up to 32 labelled rows in a panel: value rows, buttons,
 * labels, separators and embedded widgets.  Spare height goes to the
 * rows that can grow; unavailable rows, and expert rows outside expert
 * mode, take no place.  Subclasses add the rows in Prepare() and read
 * them back in Save().
 */
class RowFormWidget : public WindowWidget {
public:
  struct Row {
    enum class Type : std::uint8_t {
      DUMMY = 0,
      WIDGET = 1,
      GENERIC = 2,
      EDIT = 3,
      MULTI_LINE = 4,
      BUTTON = 5,
      REMAINING = 6,
    };

    Type type;
    bool initialised = false, prepared = false, shown = false;
    bool available = true;
    bool visible = true;
    bool expert = false;
    std::unique_ptr<Widget> widget;
    std::unique_ptr<Window> window;
    PixelRect position{0, 0, 0, 0};

    Row() noexcept :type(Type::DUMMY) {}
    Row(Type _type, std::unique_ptr<Window> _window) noexcept
      :type(_type), window(std::move(_window)) {}
    explicit Row(std::unique_ptr<Widget> _widget) noexcept
      :type(Type::WIDGET), widget(std::move(_widget)) {}

    /** Counts for the layout: available, not dummy, expert only in
        expert mode. */
    [[gnu::pure]] bool IsAvailable(bool expert_mode) const noexcept {
      return type != Type::DUMMY && available && (!expert || expert_mode);
    }

    [[gnu::pure]] unsigned GetMinimumHeight(const DialogLook &look,
                                            bool vertical) const noexcept;
    [[gnu::pure]] unsigned GetMaximumHeight(const DialogLook &look,
                                            bool vertical) const noexcept;

    WndProperty &GetControl() const noexcept;
  };

  static constexpr std::size_t MAX_ROWS = 32;

private:
  const DialogLook &look;
  const bool vertical;

  boost::container::static_vector<Row, MAX_ROWS> rows;

public:
  explicit RowFormWidget(const DialogLook &look, bool vertical = false) noexcept;
  ~RowFormWidget() noexcept override;

  const DialogLook &GetLook() const noexcept { return look; }
  unsigned GetRowCount() const noexcept { return unsigned(rows.size()); }
  const Row &GetRow(unsigned i) const noexcept { return rows[i]; }

  PanelControl &GetPanel() const noexcept;

  /* row builders */

  WndProperty *CreateEdit(const char *caption, const char *help = nullptr,
                          bool read_only = false);
  WndProperty *Add(const char *caption, const char *help, DataField *df);
  WndProperty *Add(const char *caption, const char *help,
                   std::unique_ptr<DataField> df) {
    return Add(caption, help, df.release());
  }
  WndProperty *AddReadOnly(const char *caption, const char *help = nullptr,
                           const char *text = nullptr);
  /** A read-only number without unit, shown with @p format. */
  WndProperty *AddReadOnly(const char *caption, const char *help,
                           const char *format, double value) {
    return AddReadOnlyFloat(caption, help, format, value);
  }
  WndProperty *AddReadOnlyFloat(const char *caption, const char *help,
                                const char *format, UnitGroup group,
                                double system_value);
  WndProperty *AddReadOnlyFloat(const char *caption, const char *help,
                                const char *format, double value);
  WndProperty *AddReadOnlyBoolean(const char *caption, const char *help,
                                  bool value);
  WndProperty *AddText(const char *caption, const char *help,
                       const char *text, DataFieldListener *listener = nullptr);
  WndProperty *AddPassword(const char *caption, const char *help,
                           const char *text);
  WndProperty *AddBoolean(const char *caption, const char *help, bool value,
                          DataFieldListener *listener = nullptr);
  WndProperty *AddInteger(const char *caption, const char *help,
                          const char *display_format, const char *edit_format,
                          int min, int max, int step, int value,
                          DataFieldListener *listener = nullptr);
  WndProperty *AddFloat(const char *caption, const char *help,
                        const char *display_format, const char *edit_format,
                        double min, double max, double step, bool fine,
                        double value, DataFieldListener *listener = nullptr);
  WndProperty *AddFloatUserUnit(const char *caption, const char *help,
                                const char *display_format,
                                const char *edit_format,
                                double min, double max, double step,
                                bool fine, UnitGroup group,
                                double system_value,
                                DataFieldListener *listener = nullptr);
  WndProperty *AddAngle(const char *caption, const char *help, Angle value,
                        unsigned step, bool fine,
                        DataFieldListener *listener = nullptr);
  WndProperty *AddDuration(const char *caption, const char *help,
                           std::chrono::seconds min, std::chrono::seconds max,
                           std::chrono::seconds step,
                           std::chrono::seconds value, unsigned max_tokens = 2,
                           DataFieldListener *listener = nullptr);
  WndProperty *AddRoughTime(const char *caption, const char *help,
                            std::uint16_t minutes, int utc_offset_minutes,
                            DataFieldListener *listener = nullptr);
  WndProperty *AddDate(const char *caption, const char *help,
                       const BrokenDate &date,
                       DataFieldListener *listener = nullptr);
  WndProperty *AddEnum(const char *caption, const char *help,
                       const StaticEnumChoice *list, unsigned selected,
                       DataFieldListener *listener = nullptr);
  WndProperty *AddEnumEmpty(const char *caption, const char *help,
                            DataFieldListener *listener = nullptr);

  Button *AddButton(const char *caption, std::function<void()> callback);
  /** A wrapped text of @p lines lines. */
  Window *AddLabel(const char *text, unsigned lines = 1);
  Window *AddSpacer();
  Window *AddMultiLine(const char *text = nullptr);
  Window *AddRemaining(std::unique_ptr<Window> window);
  Window *AddWindow(std::unique_ptr<Window> window);
  void Add(std::unique_ptr<Widget> widget);
  /** A row that is never shown (keeps the indices of other rows). */
  void AddDummy();

  /* row state */

  void SetRowAvailable(unsigned i, bool available) noexcept;
  void SetRowVisible(unsigned i, bool visible) noexcept;
  void SetExpertRow(unsigned i) noexcept { rows[i].expert = true; }
  void SetRowEnabled(unsigned i, bool enabled) noexcept;

  /* value access; row i must hold a WndProperty */

  WndProperty &GetControl(unsigned i) const noexcept {
    return rows[i].GetControl();
  }
  DataField &GetDataField(unsigned i) const noexcept;

  [[gnu::pure]] bool GetValueBoolean(unsigned i) const noexcept;
  [[gnu::pure]] int GetValueInteger(unsigned i) const noexcept;
  [[gnu::pure]] double GetValueFloat(unsigned i) const noexcept;
  [[gnu::pure]] unsigned GetValueEnum(unsigned i) const noexcept;
  [[gnu::pure]] Angle GetValueAngle(unsigned i) const noexcept;
  [[gnu::pure]] std::chrono::seconds GetValueDuration(unsigned i) const noexcept;

  void LoadValue(unsigned i, const char *text) noexcept;
  void LoadValue(unsigned i, bool value) noexcept;
  void LoadValue(unsigned i, int value) noexcept;
  void LoadValue(unsigned i, double value) noexcept;
  void LoadValue(unsigned i, double system_value, UnitGroup group) noexcept;
  void LoadValue(unsigned i, std::chrono::seconds value) noexcept;
  void LoadValue(unsigned i, Angle value) noexcept;
  void LoadValueRoughTime(unsigned i, std::uint16_t minutes) noexcept;
  void LoadValueEnum(unsigned i, unsigned id) noexcept;
  void LoadValueEnum(unsigned i, const char *name) noexcept;

  void SetText(unsigned i, const char *text) noexcept {
    GetControl(i).SetText(text);
  }
  void ClearText(unsigned i) noexcept { SetText(i, ""); }
  void SetMultiLineText(unsigned i, const char *text);

  /* savers: true when the target changed */

  bool SaveValueBoolean(unsigned i, bool &value, bool negated = false) const noexcept;
  bool SaveValueBooleanToProfile(unsigned i, const char *key,
                                 bool &value, bool negated = false) const;
  bool SaveValueInteger(unsigned i, int &value) const noexcept;
  bool SaveValueUnsigned(unsigned i, unsigned &value) const noexcept;
  bool SaveValueEnum(unsigned i, unsigned &value) const noexcept;
  template<typename E>
  bool SaveValueEnum(unsigned i, E &value) const noexcept {
    unsigned v = unsigned(value);
    if (!SaveValueEnum(i, v))
      return false;
    value = E(v);
    return true;
  }
  bool SaveValueEnumToProfile(unsigned i, const char *key,
                              unsigned &value) const;
  template<typename E>
  bool SaveValueEnumToProfile(unsigned i, const char *key, E &value) const {
    unsigned v = unsigned(value);
    if (!SaveValueEnumToProfile(i, key, v))
      return false;
    value = E(v);
    return true;
  }
  bool SaveValueDouble(unsigned i, double &value) const noexcept;
  bool SaveValueUserUnit(unsigned i, double &system_value,
                         UnitGroup group) const noexcept;
  bool SaveValueUserUnitToProfile(unsigned i, const char *key,
                                  double &system_value, UnitGroup group) const;
  bool SaveValueDuration(unsigned i, std::chrono::seconds &value) const noexcept;
  bool SaveValueDurationToProfile(unsigned i, const char *key,
                                  std::chrono::seconds &value) const;
  bool SaveValueDurationToProfile(unsigned i, const char *key,
                                  unsigned &seconds) const;
  bool SaveValueRoughTime(unsigned i, std::uint16_t &minutes) const noexcept;
  bool SaveValueAngle(unsigned i, Angle &value) const noexcept;
  bool SaveValueText(unsigned i, char *buffer, std::size_t size) const noexcept;
  bool SaveValueTextToProfile(unsigned i, const char *key, char *buffer,
                              std::size_t size) const;
  bool SaveValue(unsigned i, std::string &value) const noexcept;

  /* widget slots */

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Initialise(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Move(const PixelRect &rc) override;
  bool SetFocus() noexcept override;
  bool HasFocus() const noexcept override;
  bool Save(bool &changed) noexcept override { (void)changed; return true; }

  /** Lays the rows out over the panel's current size. */
  void UpdateLayout() noexcept;

private:
  Row &AddRow(Row &&row);
  WndProperty *AddProperty(const char *caption, const char *help,
                           DataField *df, bool read_only);
  [[gnu::pure]] bool IsExpertMode() const noexcept;
  [[gnu::pure]] PixelRect GetPanelRect() const noexcept;
  void ShowRow(Row &row) noexcept;
  void HideRow(Row &row) noexcept;
};

/**
 * The row of a user-unit value differs from @p stored (in system
 * units) by at least 1 % of @p step once converted.
 */
[[gnu::const]] bool
UserUnitDiffers(double row_value, double step, double stored_system_value,
                Unit unit) noexcept;
