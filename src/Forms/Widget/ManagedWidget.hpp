#pragma once

#include "Widget.hpp"

#include <cstdint>
#include <memory>

/**
 * Holds one widget (owned, may be none) and drives it through its life:
 * NONE → INITIALISED → PREPARED ⇄ VISIBLE, and back to INITIALISED by
 * Unprepare().
 */
class ManagedWidget {
public:
  enum class State : uint8_t {
    NONE = 0,
    INITIALISED = 1,
    PREPARED = 2,
    VISIBLE = 3,
  };

private:
  ContainerWindow *parent = nullptr;
  PixelRect position{};
  std::unique_ptr<Widget> widget;
  State state = State::NONE;

public:
  ManagedWidget() noexcept = default;
  ManagedWidget(ContainerWindow &_parent, const PixelRect &rc) noexcept
    :parent(&_parent), position(rc) {}

  ~ManagedWidget() noexcept {
    Clear();
  }

  ManagedWidget(const ManagedWidget &) = delete;
  ManagedWidget &operator=(const ManagedWidget &) = delete;

  void SetParent(ContainerWindow &_parent) noexcept {
    parent = &_parent;
  }

  bool IsDefined() const noexcept {
    return widget != nullptr;
  }

  Widget *Get() const noexcept {
    return widget.get();
  }

  State GetState() const noexcept {
    return state;
  }

  const PixelRect &GetPosition() const noexcept {
    return position;
  }

  /** Clear(), then holds @p w in state NONE. */
  void Set(std::unique_ptr<Widget> w) noexcept;

  /** Unprepares and gives the widget back without deleting it. */
  std::unique_ptr<Widget> Steal() noexcept;

  /** Initialises (from NONE) and prepares (below PREPARED). */
  void Prepare();

  /** Prepare(), then shows a widget that is not visible yet. */
  void Show();

  /** Only a visible widget: CanLeave() (not honoured), then Hide(). */
  void Hide() noexcept;

  /** Stores @p rc; a visible widget moves there. */
  void Move(const PixelRect &rc);

  /** Hide(); a prepared widget is unprepared. */
  void Unprepare() noexcept;

  /** Unprepare(), then deletes the widget. */
  void Clear() noexcept;

  bool IsVisible() const noexcept {
    return widget != nullptr && state == State::VISIBLE;
  }

  /** Only while prepared or visible; otherwise true. */
  bool Save(bool &changed) noexcept;

  /** Only a visible widget; otherwise false. */
  bool SetFocus() noexcept;
  bool KeyPress(unsigned key_code) noexcept;
};
