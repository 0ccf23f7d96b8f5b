#pragma once

#include "Shell/Audio/PCMMixer.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Path.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace AudioTest {

/** An output that opens nothing: the test pulls the buffers itself. */
class FakeOutput final : public PCMPlayer {
public:
  unsigned starts = 0;
  bool fail = false;

  explicit FakeOutput(unsigned _channels = 1) noexcept {
    channels = _channels;
  }

  bool Start(PCMDataSource &s) noexcept override {
    ++starts;
    if (fail)
      return false;
    source = &s;
    return true;
  }

  void Stop() noexcept override {
    source = nullptr;
  }

  /** One device buffer of @p frames, as the audio callback gets it. */
  std::vector<std::int16_t> Pull(std::size_t frames, std::size_t *delivered = nullptr) {
    std::vector<std::int16_t> buffer(frames * channels, 0x5555);
    const auto n = FillPCM(buffer.data(), frames);
    if (delivered != nullptr)
      *delivered = n;
    return buffer;
  }
};

/** The process's mixer over a FakeOutput for the scope. */
struct ScopedMixer {
  FakeOutput *output;
  std::unique_ptr<PCMMixer> mixer;

  explicit ScopedMixer(unsigned rate = 44100) {
    auto o = std::make_unique<FakeOutput>();
    output = o.get();
    mixer = std::make_unique<PCMMixer>(rate, std::move(o));
    SetPCMMixer(mixer.get());
  }

  ~ScopedMixer() noexcept {
    SetPCMMixer(nullptr);
  }
};

/** What the process log received since construction. */
class LogCapture {
  std::size_t offset;

  static std::string ReadAll() {
    if (GetProcessLog().GetPath().IsNull()) {
      char dir[] = "/tmp/zeplor-audio-test.XXXXXX";
      if (mkdtemp(dir) != nullptr) {
        SetSingleDataPath(dir);
        LogString("test log opened");
        DeinitialiseDataPath();
      }
    }
    std::ifstream in{GetProcessLog().GetPath().c_str(), std::ios::binary};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

public:
  LogCapture() : offset(ReadAll().size()) {}

  std::string Get() const {
    const std::string all = ReadAll();
    return offset <= all.size() ? all.substr(offset) : all;
  }
};

/** A source of fixed samples, optionally in the swapped byte order. */
class VectorSource final : public PCMDataSource {
  std::vector<std::int16_t> samples;
  std::size_t position = 0;
  unsigned rate;
  bool swapped;

public:
  explicit VectorSource(std::vector<std::int16_t> _samples,
                        unsigned _rate = 44100, bool _swapped = false)
    :samples(std::move(_samples)), rate(_rate), swapped(_swapped) {}

  ~VectorSource() noexcept = default;

  bool IsBigEndian() const noexcept override {
    return swapped;
  }

  unsigned GetSampleRate() const noexcept override {
    return rate;
  }

  std::size_t GetData(std::int16_t *buffer, std::size_t n) noexcept override {
    std::size_t k = 0;
    for (; k < n && position < samples.size(); ++k) {
      std::int16_t s = samples[position++];
      if (swapped)
        s = std::int16_t(std::uint16_t((std::uint16_t(s) << 8) |
                                       (std::uint16_t(s) >> 8)));
      buffer[k] = s;
    }
    return k;
  }

  std::size_t Remaining() const noexcept {
    return samples.size() - position;
  }
};

} // namespace AudioTest
