#include "Install.hpp"
#include "AudioVario.hpp"
#include "PCMMixer.hpp"
#include "ResourcePlayer.hpp"
#include "SDLPCMPlayer.hpp"
#include "Shell/SoundHooks.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "Foundation/OS/StatusMessage.hpp"

void
InstallAudioHooks() noexcept
{
  play_resource.Install([](const char *name) { PlayResource(name); });
  get_traffic_alarm_sounds.Install(GetTrafficAlarmSounds);
  play_airspace_warning_sound.Install(
    [](unsigned state, const AirspaceInterceptSolution &solution,
       double altitude) {
      PlayAirspaceWarningSound(state, solution, altitude);
    });
  audio_vario_update.Install(UpdateAudioVario);
  set_master_volume.Install(SetMasterVolume);
  InputEvents::apply_vario_sound_settings.Install(ApplyVarioSoundSettings);
}

AudioPass::AudioPass()
  :mixer(std::make_unique<PCMMixer>(44100, std::make_unique<SDLPCMPlayer>())),
   resource_player(std::make_unique<PCMResourcePlayer>())
{
  SetPCMMixer(mixer.get());
  SetPCMResourcePlayer(resource_player.get());
}

AudioPass::~AudioPass() noexcept
{
  SetPCMResourcePlayer(nullptr);
  resource_player.reset();
  SetPCMMixer(nullptr);
  mixer.reset();
}
