#pragma once

#include "DataField.hpp"
#include "Foundation/Util/StaticString.hpp"

/** A field shown through printf formats: one to edit, one to display. */
class NumberDataField : public DataField {
protected:
  StaticString<32> edit_format, display_format;

  NumberDataField(Type type, bool supports_combolist, const char *edit,
                  const char *display,
                  DataFieldListener *listener) noexcept
    :DataField(type, supports_combolist, listener) {
    edit_format = edit != nullptr ? edit : "";
    display_format = display != nullptr ? display : "";
  }

public:
  /** The edit format becomes @p format, the display format
      @p format followed by " %s". */
  void SetFormat(const char *format) noexcept;

  /** Only the display format. */
  void SetDisplayFormat(const char *format) noexcept {
    display_format = format;
  }
};

class DataFieldInteger final : public NumberDataField {
  int value, min, max, step;
  DataFieldDetail::SpeedUpState speed_up;
  mutable std::string buffer;

  static bool last_up;

public:
  DataFieldInteger(const char *edit_format, const char *display_format,
                   int _min, int _max, int _value, int _step,
                   DataFieldListener *listener = nullptr) noexcept
    :NumberDataField(Type::Integer, (_max - _min) / std::max(_step, 1) <= 499,
                     edit_format, display_format, listener),
     value(_value), min(_min), max(_max), step(_step) {}

  int GetValue() const noexcept { return value; }
  int GetMin() const noexcept { return min; }
  int GetMax() const noexcept { return max; }
  int GetStep() const noexcept { return step; }

  /** Without notification and without clamping. */
  void SetValue(int _value) noexcept { value = _value; }
  void SetMin(int _min) noexcept { min = _min; }
  void SetMax(int _max) noexcept { max = _max; }

  /** Clamped to [min, max]; notifies on change. */
  void SetAsInteger(int v) noexcept;

  void Inc() noexcept override;
  void Dec() noexcept override;

  const char *GetAsString() const noexcept override;
  const char *GetAsDisplayString() const noexcept override;

  ComboList CreateComboList(const char *reference) const override;
  void SetFromCombo(int id, const char *string_value) noexcept override;

private:
  std::string FormatValue(const char *format, int v) const noexcept;
};

class DataFieldFloat : public NumberDataField {
  double value, min, max, step;
  DataFieldDetail::SpeedUpState speed_up;
  bool fine;
  StaticString<8> unit;
  mutable std::string buffer;

  static bool last_up;

public:
  DataFieldFloat(const char *edit_format, const char *display_format,
                 double _min, double _max, double _value, double _step,
                 bool _fine, DataFieldListener *listener = nullptr) noexcept
    :NumberDataField(Type::Float, true, edit_format, display_format,
                     listener),
     value(_value), min(_min), max(_max), step(_step), fine(_fine) {}

  double GetValue() const noexcept { return value; }
  double GetMin() const noexcept { return min; }
  double GetMax() const noexcept { return max; }
  double GetStep() const noexcept { return step; }
  bool IsFine() const noexcept { return fine; }
  const char *GetUnits() const noexcept { return unit.c_str(); }

  /** Without notification and without clamping. */
  void SetValue(double _value) noexcept { value = _value; }
  void SetMin(double _min) noexcept { min = _min; }
  void SetMax(double _max) noexcept { max = _max; }
  void SetStep(double _step) noexcept { step = _step; }

  /** Cut to 7 bytes. */
  void SetUnits(const char *text) noexcept {
    unit = text != nullptr ? text : "";
  }

  /** Clamped to [min, max]; notifies on change (NaN always counts). */
  void SetAsFloat(double v) noexcept;

  void Inc() noexcept override;
  void Dec() noexcept override;

  const char *GetAsString() const noexcept override;
  const char *GetAsDisplayString() const noexcept override;

  ComboList CreateComboList(const char *reference) const override;
  void SetFromCombo(int id, const char *string_value) noexcept override;

  /** Appends the item for @p v; its id is its position in the list. */
  virtual void AppendComboValue(ComboList &list, double v) const;

protected:
  std::string FormatEdit(double v) const noexcept;
  std::string FormatDisplay(double v) const noexcept;
};
