#pragma once

#include "AirspaceWarningTexts.hpp"
#include "Forms/Dialog/QuestionWidget.hpp"
#include "Geodata/Airspace/AbstractAirspace.hpp"
#include "Geodata/Airspace/AirspaceInterceptSolution.hpp"

#include <functional>

class AirspaceWarning;
class AirspaceWarningMonitor;
class ProtectedAirspaceWarningManager;

/* the message buffer exists before the question widget that points to it */
struct AirspaceWarningMessageBuffer {
  char message_buffer[256] = "";
};

/**
 * The pop-up of the most urgent airspace warning: red inside, yellow
 * near, with "ACK", "Ack Day", "Clearance" (when allowed) and "More".
 */
class AirspaceWarningWidget final
  : AirspaceWarningMessageBuffer, public QuestionWidget {
public:
  /** How the pop-up leaves the main window (after its button's event). */
  using RemoveFunction = std::function<void()>;

private:
  AirspaceWarningMonitor &monitor;
  ProtectedAirspaceWarningManager &manager;
  ConstAirspacePtr airspace;
  unsigned state;
  AirspaceInterceptSolution solution;
  double aircraft_altitude;

  AirspaceWarningLines lines;
  bool two_line = false;
  int width = 0;

  RemoveFunction remove;

public:
  AirspaceWarningWidget(AirspaceWarningMonitor &monitor,
                        ProtectedAirspaceWarningManager &manager,
                        const AirspaceWarning &warning,
                        double aircraft_altitude,
                        bool clearance_allowed,
                        RemoveFunction remove);
  ~AirspaceWarningWidget() noexcept override;

  const ConstAirspacePtr &GetAirspace() const noexcept { return airspace; }
  unsigned GetState() const noexcept { return state; }
  const AirspaceWarningLines &GetLines() const noexcept { return lines; }
  const char *GetMessage() const noexcept { return message_buffer; }
  bool IsTwoLine() const noexcept { return two_line; }

  /**
   * Takes a new state and solution of the same airspace; false (nothing
   * changed) when the number of text lines would change.
   */
  bool Update(const AirspaceWarning &warning, double aircraft_altitude);

  /* the buttons */
  bool Acknowledge() noexcept;
  bool AcknowledgeDay() noexcept;
  bool Clearance() noexcept;
  void More();

  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Move(const PixelRect &rc) override;
  PixelSize GetMinimumSize() const noexcept override;

private:
  void UpdateLayout(int new_width) noexcept;
  void ApplyMessage() noexcept;
};
