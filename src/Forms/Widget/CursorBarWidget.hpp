#pragma once

#include "Widget.hpp"
#include "Toolkit/Window/PaintWindow.hpp"
#include "Toolkit/Window/SolidContainerWindow.hpp"
#include "Foundation/Util/StaticString.hpp"

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct DialogLook;
class Button;

/** The parts of one row of a cursor bar, in the bar's coordinates. */
struct CursorBarRowLayout {
  PixelRect previous, label, next;
};

/**
 * The rows of a cursor bar of @p n rows in a client area of @p size,
 * for a bar height of @p bar_height.
 */
std::vector<CursorBarRowLayout>
CalculateCursorBarRows(PixelSize size, unsigned n, unsigned bar_height);

/** The label between the two buttons of a cursor bar row. */
class CursorBarLabel : public PaintWindow {
  const DialogLook &look;
  StaticString<64> text;
  bool enabled = true;
  std::function<void()> click;

public:
  CursorBarLabel(const DialogLook &_look,
                 std::function<void()> _click) noexcept
    :look(_look), click(std::move(_click)) {}
  ~CursorBarLabel() noexcept override {
    Destroy();
  }

  std::string_view GetText() const noexcept {
    return text;
  }

  /** At most 63 bytes are kept. */
  void SetText(std::string_view value) noexcept;

  bool IsLabelEnabled() const noexcept {
    return enabled;
  }

  void SetLabelEnabled(bool value) noexcept;

  /** Handled only when a click function is set. */
  bool OnMouseDown(PixelPoint p) override;
  void OnPaint(Canvas &canvas) override;
};

/**
 * A strip of one to four rows, each a label between a "<" and a ">"
 * button.  The widget only reports the presses; its owner changes the
 * values and the label texts.
 */
class CursorBarWidget : public WindowWidget {
public:
  static constexpr unsigned MAX_ROWS = 4;

  using StepFunction = std::function<void(unsigned row, int direction)>;
  using LabelFunction = std::function<void(unsigned row)>;

  class BarWindow : public SolidContainerWindow {
    const DialogLook &look;
    CursorBarWidget &widget;
    const unsigned rows;

    struct Row {
      std::unique_ptr<Button> previous, next;
      std::unique_ptr<CursorBarLabel> label;
    };

    std::array<Row, MAX_ROWS> row_windows;

    /** the row height of the last layout */
    unsigned row_height = 0;

  public:
    BarWindow(const DialogLook &look, CursorBarWidget &widget,
              unsigned rows) noexcept;
    ~BarWindow() noexcept override;

    void CreateBar(ContainerWindow &parent, const PixelRect &rc);

    /** Places the rows in the client rectangle. */
    void LayoutRows() noexcept;

    CursorBarLabel &GetLabel(unsigned row) const noexcept {
      return *row_windows[row].label;
    }

    Button &GetPreviousButton(unsigned row) const noexcept {
      return *row_windows[row].previous;
    }

    Button &GetNextButton(unsigned row) const noexcept {
      return *row_windows[row].next;
    }

    void OnPaint(Canvas &canvas) override;
  };

private:
  const unsigned rows;
  StepFunction step;
  LabelFunction label;

public:
  /** @p rows is clamped to 1..4. */
  explicit CursorBarWidget(unsigned rows, StepFunction step = {},
                           LabelFunction label = {}) noexcept;

  unsigned GetRows() const noexcept {
    return rows;
  }

  /** rows × c + (rows − 1): c is the maximum control height in touch
      mode, else the minimum control height. */
  [[gnu::pure]] unsigned GetBarHeight() const noexcept;

  BarWindow &GetBar() const noexcept {
    return static_cast<BarWindow &>(GetWindow());
  }

  void SetLabelText(unsigned row, std::string_view text) noexcept;
  void SetLabelEnabled(unsigned row, bool enabled) noexcept;

  PixelSize GetMinimumSize() const noexcept override;
  PixelSize GetMaximumSize() const noexcept override;
  void Prepare(ContainerWindow &parent, const PixelRect &rc) override;
  void Unprepare() noexcept override;
  void Show(const PixelRect &rc) override;
  void Move(const PixelRect &rc) override;

private:
  friend class BarWindow;
  void OnStep(unsigned row, int direction) noexcept;
  void OnLabel(unsigned row) noexcept;
};
