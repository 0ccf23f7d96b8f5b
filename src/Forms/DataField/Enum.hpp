#pragma once

#include "DataField.hpp"

#include <optional>
#include <string>
#include <vector>

/** One choice of a static choice list; the list ends with a null name. */
struct StaticEnumChoice {
  unsigned id;
  const char *display_string;
  const char *help = nullptr;
};

class DataFieldEnum final : public DataField {
public:
  struct Entry {
    unsigned id;
    std::string name;
    /** empty = the name */
    std::string display_string;
    std::optional<std::string> help;

    const std::string &GetDisplayString() const noexcept {
      return display_string.empty() ? name : display_string;
    }
  };

private:
  std::vector<Entry> entries;
  std::size_t selected = 0;

public:
  explicit DataFieldEnum(DataFieldListener *listener = nullptr) noexcept
    :DataField(Type::Enum, true, listener) {}

  std::size_t Count() const noexcept { return entries.size(); }
  const Entry &operator[](std::size_t i) const noexcept { return entries[i]; }
  std::size_t GetSelectedIndex() const noexcept { return selected; }

  void ClearChoices() noexcept {
    entries.clear();
    selected = 0;
  }

  /** Appends unless @p name is null. */
  bool AddChoice(unsigned id, const char *name,
                 const char *display_string = nullptr,
                 const char *help = nullptr);

  /** Appends with the entry count as id; returns it. */
  unsigned AppendChoice(const char *name, const char *display_string = nullptr,
                        const char *help = nullptr);

  /** Translated names and help texts; empty names are skipped. */
  void AddChoices(const StaticEnumChoice *list);

  /** Ids are the positions; empty names are skipped. */
  void AddChoices(const char *const *names);

  /** The selected id; 0 for an empty list. */
  [[gnu::pure]] unsigned GetValue() const noexcept;

  /** Selects without notification. */
  void SetValue(unsigned id) noexcept;
  bool SetValueByName(const char *name) noexcept;

  /** Selects with notification; false when not found. */
  bool ModifyValue(unsigned id) noexcept;
  bool ModifyValueByName(const char *name) noexcept;

  /**
   * Selects the entry of that name without notification, appending it
   * (id = entry count) when absent; 0xFFFFFFFF for a null or empty
   * name.
   */
  unsigned SetStringAutoAdd(const char *name);

  /** Sorts from @p first on by display string in the locale's order. */
  void Sort(std::size_t first = 0);

  void Inc() noexcept override;
  void Dec() noexcept override;

  const char *GetAsString() const noexcept override;
  const char *GetAsDisplayString() const noexcept override;

  void EnableItemHelp(bool value) noexcept override {
    item_help_enabled = value;
  }

  ComboList CreateComboList(const char *reference) const override;
  void SetFromCombo(int id, const char *string_value) noexcept override;

private:
  [[gnu::pure]] int FindById(unsigned id) const noexcept;
  [[gnu::pure]] int FindByName(const char *name) const noexcept;
  void Select(std::size_t i, bool notify) noexcept;
};

/** Whether @p a comes before @p b in the user's locale (not the global one). */
[[gnu::pure]] bool
CollateLess(const std::string &a, const std::string &b) noexcept;
