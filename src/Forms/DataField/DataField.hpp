#pragma once

#include "Toolkit/Window/EventQueue.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class DataField;

/** Told when a form row's value changes. */
class DataFieldListener {
public:
  virtual void OnModified(DataField &df) noexcept = 0;

protected:
  ~DataFieldListener() noexcept = default;
};

/** The choices a field offers around its current value. */
struct ComboList {
  struct Item {
    /** the last item: more values above the window */
    static constexpr int NEXT_PAGE = -800001;
    /** the first item: more values below the window */
    static constexpr int PREVIOUS_PAGE = -800002;

    int int_value;
    /** the value as GetAsString() gives it; the reference of a rebuild */
    std::string string_value;
    std::string display_string;
    std::string help_text;
    /** drawn right-aligned by the picker when it fits */
    std::string extra_text;

    Item(int _int_value, std::string_view _string_value,
         std::string_view _display_string,
         std::string_view _help_text = {})
      :int_value(_int_value), string_value(_string_value),
       display_string(_display_string), help_text(_help_text) {}
  };

  int current_index = 0;
  std::vector<Item> items;

  std::size_t size() const noexcept { return items.size(); }
  const Item &operator[](std::size_t i) const noexcept { return items[i]; }

  Item &Append(int int_value, std::string_view string_value,
               std::string_view display_string,
               std::string_view help_text = {}) {
    return items.emplace_back(int_value, string_value, display_string,
                              help_text);
  }

  /** A paging entry ("<<More Items>>"). */
  void AppendPaging(int id) {
    Append(id, "<<More Items>>", "<<More Items>>");
  }
};

/**
 * The typed value behind an editable form row: it formats, steps and
 * lists its value and notifies on every real change.
 */
class DataField {
public:
  enum class Type : std::uint8_t {
    String = 0,
    Boolean = 1,
    Integer = 2,
    Float = 3,
    Angle = 4,
    Enum = 5,
    File = 6,
    MultiFile = 7,
    RoughTime = 8,
    Time = 9,
    Prefix = 10,
    GeoPoint = 11,
    Date = 12,
  };

  using ModifiedFunction = std::function<void()>;

private:
  ModifiedFunction on_modified;
  DataFieldListener *listener;

  const bool supports_combolist;
  const Type type;

protected:
  bool item_help_enabled = false;

  DataField(Type _type, bool _supports_combolist,
            DataFieldListener *_listener) noexcept
    :listener(_listener), supports_combolist(_supports_combolist),
     type(_type) {}

public:
  virtual ~DataField() noexcept = default;

  DataField(const DataField &) = delete;
  DataField &operator=(const DataField &) = delete;

  Type GetType() const noexcept { return type; }
  bool SupportsCombolist() const noexcept { return supports_combolist; }
  bool IsItemHelpEnabled() const noexcept { return item_help_enabled; }

  void SetListener(DataFieldListener *_listener) noexcept {
    listener = _listener;
  }

  void SetOnModified(ModifiedFunction f) noexcept {
    on_modified = std::move(f);
  }

  /** on_modified first, then the listener. */
  void Modified() noexcept;

  virtual void Inc() noexcept {}
  virtual void Dec() noexcept {}

  /** Valid until the next call on the field; null = no text form. */
  virtual const char *GetAsString() const noexcept { return nullptr; }
  virtual const char *GetAsDisplayString() const noexcept {
    return GetAsString();
  }

  virtual void EnableItemHelp(bool) noexcept {}

  virtual ComboList CreateComboList(const char *reference) const;

  virtual void SetFromCombo(int id, const char *string_value) noexcept;
};

namespace DataFieldDetail {

/** The UI clock (the event queue's), or the steady clock without one. */
UI::TimePoint
Now() noexcept;

/** The per-field part of accelerated stepping. */
struct SpeedUpState {
  UI::TimePoint last_step{};
  std::uint8_t count = 0;

  /**
   * The multiplier of this step: 1, or 10 from the seventh quick step
   * of a run on.  @p last_up is the class's last direction.
   */
  unsigned Step(bool up, bool &last_up) noexcept;
};

/**
 * The window of choices around @p v on the grid min + k × step: at
 * most 509 grid values, paging entries where more values lie beyond,
 * and @p v itself when it is off the grid.  @p append adds one value
 * item.
 */
void
FillPagedWindow(ComboList &list, std::int64_t v, std::int64_t min,
                std::int64_t max, std::int64_t step,
                const std::function<void(ComboList &, std::int64_t)> &append);

/** Parses a decimal integer; 0 when there is none. */
std::int64_t
ParseInteger(const char *text) noexcept;

/** Parses a decimal number, locale-independent; 0 when there is none. */
double
ParseDouble(const char *text) noexcept;

/** printf with a run-time format into a string, at most @p max bytes,
    cut at a whole UTF-8 character. */
std::string
Format(std::size_t max, const char *format, ...) noexcept;

} // namespace DataFieldDetail
