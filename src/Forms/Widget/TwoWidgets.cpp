#include "TwoWidgets.hpp"

#include <algorithm>

int
CalculateTwoWidgetsSplit(int a, int b, unsigned m1, unsigned m2,
                         unsigned max2) noexcept
{
  if (m1 == 0 || m2 == 0)
    return (a + b) / 2;

  const int n = b - a;
  if (n >= int(m1 + max2))
    return b - int(max2);

  if (n < int(m1 + m2))
    return a + std::min(int(m1), n / 2);

  return b - int(m2);
}

TwoWidgets::~TwoWidgets() noexcept
{
  second.reset();
  first.reset();
}

std::pair<PixelRect, PixelRect>
TwoWidgets::Halves(const PixelRect &r) const noexcept
{
  PixelRect a = r, b = r;
  if (vertical)
    a.bottom = b.top = (r.top + r.bottom) / 2;
  else
    a.right = b.left = (r.left + r.right) / 2;
  return {a, b};
}

std::pair<PixelRect, PixelRect>
TwoWidgets::CalculateLayout(const PixelRect &r) const noexcept
{
  const PixelSize min1 = first->GetMinimumSize();
  const PixelSize min2 = second->GetMinimumSize();
  const PixelSize max2 = second->GetMaximumSize();

  PixelRect a = r, b = r;
  if (vertical)
    a.bottom = b.top = CalculateTwoWidgetsSplit(r.top, r.bottom, min1.height,
                                                min2.height, max2.height);
  else
    a.right = b.left = CalculateTwoWidgetsSplit(r.left, r.right, min1.width,
                                                min2.width, max2.width);
  return {a, b};
}

PixelSize
TwoWidgets::GetMinimumSize() const noexcept
{
  const PixelSize a = first->GetMinimumSize(), b = second->GetMinimumSize();
  return vertical
    ? PixelSize{std::max(a.width, b.width), a.height + b.height}
    : PixelSize{a.width + b.width, std::max(a.height, b.height)};
}

PixelSize
TwoWidgets::GetMaximumSize() const noexcept
{
  const PixelSize a = first->GetMaximumSize(), b = second->GetMaximumSize();
  return vertical
    ? PixelSize{std::max(a.width, b.width), a.height + b.height}
    : PixelSize{a.width + b.width, std::max(a.height, b.height)};
}

void
TwoWidgets::Initialise(ContainerWindow &parent, const PixelRect &r)
{
  rc = r;
  const auto [a, b] = Halves(r);
  first->Initialise(parent, a);
  second->Initialise(parent, b);
}

void
TwoWidgets::Prepare(ContainerWindow &parent, const PixelRect &r)
{
  rc = r;
  const auto [a, b] = Halves(r);
  first->Prepare(parent, a);
  second->Prepare(parent, b);
}

void
TwoWidgets::Unprepare() noexcept
{
  first->Unprepare();
  second->Unprepare();
}

bool
TwoWidgets::Save(bool &changed) noexcept
{
  return first->Save(changed) && second->Save(changed);
}

bool
TwoWidgets::Activate() noexcept
{
  return first->Activate() || second->Activate();
}

void
TwoWidgets::Reactivate() noexcept
{
  first->Reactivate();
  second->Reactivate();
}

void
TwoWidgets::Show(const PixelRect &r)
{
  rc = r;
  {
    const auto [a, b] = CalculateLayout(r);
    first->Show(a);
    second->Show(b);
  }

  if (vertical) {
    /* the first widget's height may depend on the width it was given */
    const auto [a, b] = CalculateLayout(r);
    first->Move(a);
    second->Move(b);
  }
}

bool
TwoWidgets::CanLeave() noexcept
{
  return first->CanLeave() && second->CanLeave();
}

void
TwoWidgets::Hide() noexcept
{
  first->Hide();
  second->Hide();
}

void
TwoWidgets::Move(const PixelRect &r)
{
  rc = r;
  {
    const auto [a, b] = CalculateLayout(r);
    first->Move(a);
    second->Move(b);
  }

  if (vertical) {
    const auto [a, b] = CalculateLayout(r);
    first->Move(a);
    second->Move(b);
  }
}

bool
TwoWidgets::SetFocus() noexcept
{
  return first->SetFocus() || second->SetFocus();
}

bool
TwoWidgets::HasFocus() const noexcept
{
  return first->HasFocus() || second->HasFocus();
}

bool
TwoWidgets::KeyPress(unsigned key_code) noexcept
{
  return first->KeyPress(key_code) || second->KeyPress(key_code);
}
