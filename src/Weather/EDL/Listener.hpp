#pragma once

#include "DownloadGlue.hpp"
#include "FlightDataBlackboard/BlackboardListener.hpp"

struct PageLayout;

namespace EDL {

/**
 * The program's EDL listener: follows the GPS hour and the altitude
 * while an EDL page is shown, asks the download glue for missing files
 * and puts what arrives on the map.  One exists from start-up to
 * shutdown; it is a UI blackboard listener.
 */
class Listener final : public NullBlackboardListener, public DownloadListener {
  DownloadGlue *download = nullptr;

public:
  Listener() noexcept = default;
  ~Listener() noexcept;

  Listener(const Listener &) = delete;
  Listener &operator=(const Listener &) = delete;

  /** Listens to @p glue and becomes the program's EDL listener. */
  void Attach(DownloadGlue &glue);
  void Detach() noexcept;

  DownloadGlue *GetDownloadGlue() const noexcept {
    return download;
  }

  /** The program's listener, null before start-up and after shutdown. */
  static Listener *Get() noexcept;

  /** Shows the selection's file, or asks for it. */
  static void Update() noexcept;

  /** Caches every file of the day's UTC date. */
  void Precache(BrokenDateTime day);

  /* BlackboardListener */
  void OnGPSUpdate(const MoreData &basic) override;

  /* DownloadListener */
  void OnDownloadComplete(const DownloadResult &result) override;
};

/** Page activation of a page with overlay EDL; @p was_active: EDL was
    active before the page came. */
void
ApplyEdlPage(const PageLayout &layout, bool was_active) noexcept;

} // namespace EDL
