#pragma once

struct SwitchState;

/** What the rows of the switches dialog show for @p state; "Repeat"
    has no flag of its own and is never refreshed. */
struct SwitchRows {
  /** choice ids: 0 is "Unknown" */
  unsigned airbrake, flaps, user_switch;
  bool gear_down, acknowledge, speed_command, vario_circling;

  bool operator==(const SwitchRows &) const noexcept = default;
};

[[gnu::pure]] SwitchRows
GetSwitchRows(const SwitchState &state) noexcept;

/** The cockpit switches the instruments report, read-only. */
void
dlgSwitchesShowModal();
