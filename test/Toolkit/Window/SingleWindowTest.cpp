#include "Toolkit/Window/SingleWindow.hpp"
#include "Toolkit/Window/ModalForm.hpp"
#include "Toolkit/Window/EventQueue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

/** A single window without a native window (no display needed). */
class TestSingleWindow final : public UI::SingleWindow {
public:
  unsigned dialog_changes = 0;

  explicit TestSingleWindow(PixelSize size) {
    SetScreen(std::make_unique<UI::Screen>(size));
    Window::Create(nullptr, PixelRect{size});
  }

protected:
  void OnDialogsChanged() noexcept override {
    ++dialog_changes;
  }
};

/**
 * A dialog form laid out as the dialog layer's forms are: maximised ones
 * ignore the dialog area, filling ones take all of it, others keep their
 * size (reduced to the area) and are centred.
 */
class TestForm final : public ContainerWindow, public UI::ModalForm {
public:
  bool maximised = false, fill = false;
  int result = 0;
  unsigned resizes = 0, layouts = 0;

  TestForm(UI::SingleWindow &parent, const PixelRect &rc) {
    Create(&parent, rc);
    resizes = 0;
  }

  Window &GetFormWindow() noexcept override { return *this; }
  bool IsMaximised() const noexcept override { return maximised; }
  void SetModalResult(int r) noexcept override { result = r; }

  void ReinitialiseLayout(const PixelRect &rc) override {
    ++layouts;
    if (maximised)
      return;

    if (fill) {
      Move(rc);
      return;
    }

    const PixelSize area = rc.GetSize();
    const PixelSize s{std::min(GetWidth(), area.width),
                      std::min(GetHeight(), area.height)};
    Move({rc.left + int(area.width - s.width) / 2,
          rc.top + int(area.height - s.height) / 2}, s);
  }

  void OnResize(PixelSize new_size) override {
    ++resizes;
    ContainerWindow::OnResize(new_size);
  }
};

} // namespace

TEST(SingleWindow, DialogArea)
{
  const struct {
    PixelRect rc;
    unsigned reserved;
    PixelRect expected;
  } cases[] = {
    {{0, 0, 800, 300}, 200, {0, 0, 800, 150}},  // half the height wins
    {{0, 0, 800, 300}, 100, {0, 0, 800, 200}},
    {{0, 0, 800, 300}, 0, {0, 0, 800, 300}},
    {{0, 0, 800, 301}, 200, {0, 0, 800, 151}},  // half rounds down
    {{10, 20, 810, 320}, 200, {10, 20, 810, 170}},
  };

  TestSingleWindow top({800, 300});
  ContainerWindow strip;
  for (const auto &c : cases) {
    top.SetBottomWindow(&strip, c.reserved);
    EXPECT_EQ(top.GetDialogArea(c.rc), c.expected) << c.reserved;
  }

  /* without a window nothing is reserved */
  top.SetBottomWindow(nullptr, 100);
  EXPECT_EQ(top.GetReservedHeight(), 0u);
}

TEST(SingleWindow, DialogsStackAndLayOut)
{
  TestSingleWindow top({800, 600});
  ContainerWindow strip;
  top.SetBottomWindow(&strip, 100);

  TestForm outer(top, {0, 0, 300, 200});
  top.AddDialog(outer);
  EXPECT_EQ(top.GetCurrentDialogArea(), (PixelRect{0, 0, 800, 500}));
  EXPECT_EQ(outer.GetPosition(), (PixelRect{250, 150, 550, 350}));
  EXPECT_EQ(top.dialog_changes, 1u);

  TestForm inner(top, {0, 0, 1000, 100});
  top.AddDialog(inner);
  EXPECT_EQ(inner.GetPosition(), (PixelRect{0, 200, 800, 300}))
    << "reduced to the area";
  EXPECT_EQ(top.GetTopDialog(), &inner);

  top.RemoveDialog();
  EXPECT_EQ(top.GetTopDialog(), &outer);
  top.RemoveDialog();
  EXPECT_FALSE(top.HasDialog());
  EXPECT_EQ(top.dialog_changes, 4u);

  /* an empty stack is left alone */
  top.RemoveDialog();
  top.CancelDialog();
  EXPECT_EQ(top.dialog_changes, 4u);
}

TEST(SingleWindow, CloseRequestCancelsTheInnerDialogFirst)
{
  std::optional<EventQueue> queue{std::in_place};
  auto top = std::make_unique<TestSingleWindow>(PixelSize{800, 600});

  TestForm outer(*top, {0, 0, 300, 200}), inner(*top, {0, 0, 200, 100});
  top->AddDialog(outer);
  top->AddDialog(inner);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_TRUE(top->OnEvent(quit));
  EXPECT_EQ(inner.result, UI::ModalForm::RESULT_CANCEL);
  EXPECT_EQ(outer.result, 0);
  EXPECT_TRUE(top->IsDefined());

  /* the inner loop ended; the next request reaches the outer one */
  top->RemoveDialog();
  EXPECT_TRUE(top->OnClose());
  EXPECT_EQ(outer.result, UI::ModalForm::RESULT_CANCEL);
  EXPECT_TRUE(top->IsDefined());
  EXPECT_FALSE(queue->IsQuit());

  /* with no dialog left the window closes and the main loop ends */
  top->RemoveDialog();
  EXPECT_TRUE(top->OnClose());
  EXPECT_FALSE(top->IsDefined());
  EXPECT_FALSE(outer.IsDefined()) << "the children went with it";
  EXPECT_TRUE(queue->IsQuit());
}

TEST(SingleWindow, DialogsFollowAResize)
{
  TestSingleWindow top({800, 600});
  ContainerWindow strip;
  top.SetBottomWindow(&strip, 100);

  TestForm full(top, {0, 0, 10, 10});
  full.fill = true;
  TestForm small(top, {0, 0, 300, 200});
  TestForm maximised(top, {0, 0, 800, 600});
  maximised.maximised = true;
  top.AddDialog(full);
  top.AddDialog(small);
  top.AddDialog(maximised);
  ASSERT_EQ(full.GetPosition(), (PixelRect{0, 0, 800, 500}));
  ASSERT_EQ(small.GetPosition(), (PixelRect{250, 150, 550, 350}));
  const unsigned small_layouts = small.layouts;
  full.resizes = maximised.resizes = 0;

  top.Resize({1024, 768});
  EXPECT_EQ(top.GetCurrentDialogArea(), (PixelRect{0, 0, 1024, 668}));
  EXPECT_EQ(full.GetPosition(), (PixelRect{0, 0, 1024, 668}));
  EXPECT_EQ(small.GetPosition(), (PixelRect{362, 234, 662, 434}));
  EXPECT_EQ(small.layouts, small_layouts + 1);
  EXPECT_EQ(maximised.GetPosition(), (PixelRect{0, 0, 1024, 768}))
    << "over the reserved strip";
  EXPECT_EQ(maximised.resizes, 1u);

  /* a taller strip moves no open dialog: a button stays under the
     finger that aims at it */
  const unsigned layouts = small.layouts;
  top.SetBottomWindow(&strip, 300);
  EXPECT_EQ(full.GetPosition(), (PixelRect{0, 0, 1024, 668}));
  EXPECT_EQ(small.GetPosition(), (PixelRect{362, 234, 662, 434}));
  EXPECT_EQ(small.layouts, layouts);
  EXPECT_EQ(maximised.GetPosition(), (PixelRect{0, 0, 1024, 768}));
  EXPECT_EQ(maximised.resizes, 1u);

  /* the next dialog lies above the new strip */
  TestForm next(top, {0, 0, 300, 200});
  top.AddDialog(next);
  EXPECT_EQ(top.GetCurrentDialogArea(), (PixelRect{0, 0, 1024, 468}));
  EXPECT_EQ(next.GetPosition(), (PixelRect{362, 134, 662, 334}));

  /* the strip gone: still nothing moves until a resize */
  top.SetBottomWindow(nullptr, 0);
  EXPECT_EQ(next.GetPosition(), (PixelRect{362, 134, 662, 334}));
  EXPECT_EQ(full.GetPosition(), (PixelRect{0, 0, 1024, 668}));

  /* a resize lays them all out in the area of the moment; the maximised
     form keeps its size and still lays out again */
  top.SetBottomWindow(&strip, 300);
  top.Resize({1024, 800});
  EXPECT_EQ(top.GetCurrentDialogArea(), (PixelRect{0, 0, 1024, 500}));
  EXPECT_EQ(full.GetPosition(), (PixelRect{0, 0, 1024, 500}));
  EXPECT_EQ(small.GetPosition(), (PixelRect{362, 150, 662, 350}));
  EXPECT_EQ(next.GetPosition(), (PixelRect{362, 150, 662, 350}));
  EXPECT_EQ(maximised.GetPosition(), (PixelRect{0, 0, 1024, 800}));
  EXPECT_EQ(maximised.resizes, 2u);
}
