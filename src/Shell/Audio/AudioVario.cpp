#include "AudioVario.hpp"
#include "VarioSynthesiser.hpp"
#include "PCMMixer.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Shell/Input/EventHandlers.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<MixerPCMPlayer> player;
std::unique_ptr<VarioSynthesiser> synthesiser;

/* the merge thread reads these, never the UI settings */
std::atomic<bool> automatic_switching{false};
std::atomic<bool> manual_stf{false};

} // namespace

std::optional<double>
ComputeAudioVarioValue(const AudioVarioInput &input, bool automatic,
                       bool stf_selected) noexcept
{
  const bool use_stf = automatic
    ? !input.circling && input.stf_available
    : stf_selected;

  if (!use_stf) {
    if (!input.vario_available)
      return std::nullopt;
    return input.vario;
  }

  const double d = input.stf_difference;
  if (!input.stf_available || !std::isfinite(d) || std::fabs(d) <= 2)
    return std::nullopt;

  const double s = std::copysign(std::sqrt(std::fabs(d)), d);
  return std::clamp(-s, -5., 5.);
}

void
InitialiseAudioVario() noexcept
{
  player = std::make_unique<MixerPCMPlayer>();
  synthesiser = std::make_unique<VarioSynthesiser>();
}

void
DeinitialiseAudioVario() noexcept
{
  player.reset();
  synthesiser.reset();
}

void
ApplyVarioSoundSettings(const VarioSoundSettings &settings) noexcept
{
  automatic_switching.store(settings.switching_mode == 1);
  manual_stf.store(InputEvents::IsManualStfSound());

  if (player == nullptr || synthesiser == nullptr)
    return;

  if (settings.enabled) {
    synthesiser->SetVolume(settings.volume);
    synthesiser->SetSettings(settings);
    player->Start(*synthesiser);
  } else
    player->Stop();
}

void
UpdateAudioVario(const AudioVarioInput &input) noexcept
{
  auto *s = synthesiser.get();
  if (s == nullptr)
    return;

  if (const auto value = ComputeAudioVarioValue(input, automatic_switching.load(),
                                                manual_stf.load()))
    s->SetVario(*value);
  else
    s->SetSilence();
}
