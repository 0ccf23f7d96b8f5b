#pragma once

#include "VegaDevice.hpp"
#include "VegaParameters.hpp"
#include "Forms/RowForm/RowFormWidget.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <boost/container/static_vector.hpp>

#include <functional>
#include <optional>
#include <span>

class OperationEnvironment;

/** Waits for one parameter to arrive in the device's cache. */
using VegaWaitFunction =
  std::function<std::optional<int>(const VegaDevice &device,
                                   const char *name, unsigned timeout_ms)>;

/**
 * Asks the device for the parameters it has not cached, keeping at most
 * four requests outstanding: before a fifth goes out, the oldest is
 * waited for (3 s the first time, 1 s afterwards); at the end 0.5 s for
 * each one still outstanding.  False when a write was cancelled or
 * failed (the failure goes to @p env).
 */
bool
VegaRequestAll(VegaDevice &device, std::span<const char *const> names,
               OperationEnvironment &env,
               const VegaWaitFunction &wait = WaitForSetting);

/**
 * A page of Vega parameters: each row shows the device's cached value,
 * and Save writes the rows the pilot changed.
 */
class VegaParametersWidget : public RowFormWidget {
public:
  struct Parameter {
    VegaParameterRow::Kind kind;
    StaticString<64> name;
    /** the last value known to be on the device */
    int value;
  };

private:
  VegaDevice &device;
  const VegaParameterRow *const table;

  bool loaded = false;

  boost::container::static_vector<Parameter, MAX_ROWS> parameters;

public:
  VegaParametersWidget(const DialogLook &look, VegaDevice &_device,
                       const VegaParameterRow *_table = nullptr) noexcept
    :RowFormWidget(look), device(_device), table(_table) {}

  VegaDevice &GetDevice() const noexcept {
    return device;
  }

  unsigned GetParameterCount() const noexcept {
    return parameters.size();
  }

  const Parameter &GetParameter(unsigned i) const noexcept {
    return parameters[i];
  }

  /** What row @p i shows, as the Vega's number. */
  [[gnu::pure]] int GetRowValue(unsigned i) const noexcept;

  /** Shows @p value in row @p i; the next Save writes it. */
  void SetRowValue(unsigned i, int value) noexcept;

  /** Reads what the device has not answered yet. */
  bool RequestAll();

  /** Shows the cached values on the rows the pilot has not edited. */
  void UpdateUI();

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Show(const PixelRect &rc) override;
  bool Save(bool &changed) noexcept override;

protected:
  void AddParameter(const VegaParameterRow &row);
};

/** The five tone rows of one audio mode ("CruiseFaster", ...). */
class VegaAudioParametersWidget final : public VegaParametersWidget {
  StaticString<64> mode;
  StaticString<64> names[5];

public:
  VegaAudioParametersWidget(const DialogLook &look, VegaDevice &device,
                            const char *_mode) noexcept;

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
};
