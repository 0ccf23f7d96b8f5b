#pragma once

#include "DataField.hpp"
#include "Foundation/Util/StaticString.hpp"

class DataFieldBoolean final : public DataField {
  bool value;
  StaticString<32> true_text, false_text;

public:
  DataFieldBoolean(bool _value, const char *_true_text,
                   const char *_false_text,
                   DataFieldListener *listener = nullptr) noexcept
    :DataField(Type::Boolean, true, listener), value(_value) {
    true_text = _true_text != nullptr ? _true_text : "";
    false_text = _false_text != nullptr ? _false_text : "";
  }

  bool GetValue() const noexcept { return value; }
  void SetValue(bool _value) noexcept { value = _value; }

  void ModifyValue(bool _value) noexcept {
    if (_value != value) {
      value = _value;
      Modified();
    }
  }

  void Inc() noexcept override { ModifyValue(true); }
  void Dec() noexcept override { ModifyValue(false); }

  const char *GetAsString() const noexcept override {
    return value ? true_text.c_str() : false_text.c_str();
  }

  ComboList CreateComboList(const char *reference) const override;
  void SetFromCombo(int id, const char *string_value) noexcept override {
    (void)string_value;
    ModifyValue(id != 0);
  }
};
