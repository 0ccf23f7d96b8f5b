#include "VegaParametersWidget.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

bool
VegaRequestAll(VegaDevice &device, std::span<const char *const> names,
               OperationEnvironment &env, const VegaWaitFunction &wait)
{
  std::size_t oldest = 0;
  bool first_wait = true;

  for (std::size_t i = 0; i < names.size(); ++i) {
    /* four requests in flight at most; the Vega answers in order */
    while (i - oldest > 3) {
      wait(device, names[oldest], first_wait ? 3000 : 1000);
      first_wait = false;
      ++oldest;
    }

    if (device.GetSetting(names[i]))
      continue;

    try {
      device.RequestSetting(names[i], env);
    } catch (const OperationCancelled &) {
      return false;
    } catch (...) {
      env.SetError(std::current_exception());
      return false;
    }
  }

  for (; oldest < names.size(); ++oldest)
    wait(device, names[oldest], 500);

  return true;
}

int
VegaParametersWidget::GetRowValue(unsigned i) const noexcept
{
  switch (parameters[i].kind) {
  case VegaParameterRow::Kind::BOOLEAN:
    return GetValueBoolean(i) ? 1 : 0;
  case VegaParameterRow::Kind::INTEGER:
    return GetValueInteger(i);
  case VegaParameterRow::Kind::CHOICE:
    return int(GetValueEnum(i));
  }
  return 0;
}

void
VegaParametersWidget::SetRowValue(unsigned i, int value) noexcept
{
  switch (parameters[i].kind) {
  case VegaParameterRow::Kind::BOOLEAN:
    LoadValue(i, value != 0);
    break;

  case VegaParameterRow::Kind::INTEGER:
    LoadValue(i, value);
    break;

  case VegaParameterRow::Kind::CHOICE: {
    /* a number the list does not know (a 1-Wire id, a newer firmware's
       choice) is shown as it is, so that Save does not replace it */
    auto &df = static_cast<DataFieldEnum &>(GetDataField(i));
    const unsigned id = unsigned(value);
    bool known = false;
    for (std::size_t j = 0; j < df.Count(); ++j)
      known |= df[j].id == id;
    if (!known) {
      char text[16];
      std::snprintf(text, sizeof(text), "%d", value);
      df.AddChoice(id, text);
    }
    LoadValueEnum(i, id);
    break;
  }
  }
}

void
VegaParametersWidget::AddParameter(const VegaParameterRow &row)
{
  const char *label = TranslateText(row.label);
  const char *help = row.help != nullptr ? TranslateText(row.help) : nullptr;

  switch (row.kind) {
  case VegaParameterRow::Kind::BOOLEAN:
    AddBoolean(label, help, false);
    break;

  case VegaParameterRow::Kind::INTEGER:
    AddInteger(label, help, row.format, row.format, row.min, row.max, 1,
               std::clamp(0, row.min, row.max));
    break;

  case VegaParameterRow::Kind::CHOICE:
    AddEnum(label, help, row.choices, row.choices[0].id);
    break;
  }

  /* until the device answers, the row's own start value counts as the
     device's: an unanswered row is not written */
  Parameter p{row.kind, StaticString<64>{row.name}, 0};
  parameters.push_back(p);
  parameters.back().value = GetRowValue(parameters.size() - 1);
}

void
VegaParametersWidget::Prepare(ContainerWindow &parent, const PixelRect &rc)
{
  RowFormWidget::Prepare(parent, rc);

  if (table != nullptr)
    for (const auto *row = table; row->name != nullptr; ++row)
      AddParameter(*row);
}

bool
VegaParametersWidget::RequestAll()
{
  std::array<const char *, MAX_ROWS> names;
  for (unsigned i = 0; i < parameters.size(); ++i)
    names[i] = parameters[i].name.c_str();

  PopupOperationEnvironment env;
  return VegaRequestAll(device, std::span{names.data(), parameters.size()},
                        env);
}

void
VegaParametersWidget::UpdateUI()
{
  for (unsigned i = 0; i < parameters.size(); ++i) {
    auto &p = parameters[i];
    /* the pilot's unsaved edit stays */
    if (loaded && GetRowValue(i) != p.value)
      continue;

    if (const auto value = device.GetSetting(p.name.c_str())) {
      p.value = *value;
      SetRowValue(i, *value);
    }
  }

  loaded = true;
}

void
VegaParametersWidget::Show(const PixelRect &rc)
{
  RequestAll();
  UpdateUI();
  RowFormWidget::Show(rc);
}

bool
VegaParametersWidget::Save(bool &changed) noexcept
{
  PopupOperationEnvironment env;

  for (unsigned i = 0; i < parameters.size(); ++i) {
    auto &p = parameters[i];
    const int value = GetRowValue(i);
    if (value == p.value)
      continue;

    try {
      device.SendSetting(p.name.c_str(), value, env);
    } catch (const OperationCancelled &) {
      return false;
    } catch (...) {
      env.SetError(std::current_exception());
      return false;
    }

    p.value = value;
    changed = true;
  }

  return true;
}

VegaAudioParametersWidget::VegaAudioParametersWidget(const DialogLook &look,
                                                     VegaDevice &device,
                                                     const char *_mode) noexcept
  :VegaParametersWidget(look, device),
   mode(_mode != nullptr ? _mode : "DefaultMode")
{
  static constexpr const char *formats[] = {
    "Tone%sBeepType", "Tone%sPitchScheme", "Tone%sPitchScale",
    "Tone%sPeriodScheme", "Tone%sPeriodScale",
  };
  for (unsigned i = 0; i < 5; ++i)
    names[i].Format(formats[i], mode.c_str());
}

void
VegaAudioParametersWidget::Prepare(ContainerWindow &parent,
                                   const PixelRect &rc)
{
  VegaParametersWidget::Prepare(parent, rc);

  using K = VegaParameterRow::Kind;
  const VegaParameterRow rows[] = {
    {K::CHOICE, names[0].c_str(), N_("Beep type"), nullptr, vega_beep_types},
    {K::CHOICE, names[1].c_str(), N_("Pitch scheme"), nullptr, vega_tone_schemes},
    {K::CHOICE, names[2].c_str(), N_("Pitch scale"), nullptr, vega_tone_scales},
    {K::CHOICE, names[3].c_str(), N_("Period scheme"), nullptr,
     vega_period_schemes},
    {K::CHOICE, names[4].c_str(), N_("Period scale"), nullptr, vega_tone_scales},
  };
  for (const auto &row : rows)
    AddParameter(row);
}
