#include "Task/Points/OrderedTaskPoint.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Foundation/Geo/GeoBounds.hpp"

OrderedTaskPoint::OrderedTaskPoint(TaskPointType type,
                                   std::unique_ptr<ObservationZonePoint> &&oz,
                                   WaypointPtr waypoint, const TaskBehaviour &behaviour,
                                   bool boundary_scored) noexcept
  : TaskWaypoint(type, std::move(waypoint)),
    TaskLeg(*this),
    ScoredTaskPoint(GetLocation(), boundary_scored),
    ObservationZoneClient(std::move(oz)),
    safety_height_arrival(behaviour.safety_height_arrival) {}

void
OrderedTaskPoint::SetTaskBehaviour(const TaskBehaviour &behaviour) noexcept
{
  safety_height_arrival = behaviour.safety_height_arrival;
}

void
OrderedTaskPoint::SetOrderedTaskSettings(const OrderedTaskSettings &settings) noexcept
{
  navigate_nearest = settings.navigate_nearest;
  if (!navigate_nearest)
    nearest.SetInvalid();
}

void
OrderedTaskPoint::SetNeighbours(OrderedTaskPoint *previous, OrderedTaskPoint *next) noexcept
{
  tp_previous = previous;
  tp_next = next;
  UpdateLegs();
}

void
OrderedTaskPoint::UpdateLegs() noexcept
{
  GetObservationZone().SetLegs(tp_previous != nullptr ? &tp_previous->GetLocation() : nullptr,
                               tp_next != nullptr ? &tp_next->GetLocation() : nullptr);
}

bool
OrderedTaskPoint::Equals(const OrderedTaskPoint &other) const noexcept
{
  return GetWaypoint().id == other.GetWaypoint().id && GetType() == other.GetType() &&
    GetObservationZone().Equals(other.GetObservationZone()) &&
    other.GetObservationZone().Equals(GetObservationZone());
}

bool
OrderedTaskPoint::IsInSector(const AircraftState &state) const noexcept
{
  return GetObservationZone().IsInSector(state.location);
}

bool
OrderedTaskPoint::UpdateSampleNear(const AircraftState &state,
                                   const FlatProjection &projection)
{
  return IsInSector(state) && AddInsideSample(state, projection);
}

void
OrderedTaskPoint::Reset() noexcept
{
  ScoredTaskPoint::Reset();
  nearest.SetInvalid();
}

std::unique_ptr<OrderedTaskPoint>
OrderedTaskPoint::Clone(const TaskBehaviour &behaviour, const OrderedTaskSettings &settings,
                        WaypointPtr waypoint) const
{
  if (waypoint == nullptr)
    waypoint = GetWaypointPtr();

  auto oz = GetObservationZone().Clone(waypoint->location);

  std::unique_ptr<OrderedTaskPoint> copy;
  switch (GetType()) {
  case TaskPointType::Start:
    copy = std::make_unique<StartPoint>(std::move(oz), std::move(waypoint), behaviour,
                                        settings);
    break;

  case TaskPointType::Ast: {
    auto ast = std::make_unique<ASTPoint>(std::move(oz), std::move(waypoint), behaviour,
                                          IsBoundaryScored());
    ast->SetScoreExit(static_cast<const ASTPoint &>(*this).GetScoreExit());
    copy = std::move(ast);
    break;
  }

  case TaskPointType::Aat:
    copy = std::make_unique<AATPoint>(std::move(oz), std::move(waypoint), behaviour);
    break;

  case TaskPointType::Finish:
    copy = std::make_unique<FinishPoint>(std::move(oz), std::move(waypoint), behaviour,
                                         settings);
    break;

  case TaskPointType::Unordered:
    return nullptr;
  }

  copy->SetOrderedTaskSettings(settings);
  return copy;
}

void
OrderedTaskPoint::UpdateOZ(const FlatProjection &projection)
{
  UpdateLegs();
  SampledTaskPoint::UpdateOZ(projection, GetObservationZone().GetBoundary());
  UpdateBoundingBox(projection);
}

void
OrderedTaskPoint::UpdateBoundingBox(const FlatProjection &projection) noexcept
{
  flat_bb = FlatBoundingBox(projection.ProjectInteger(GetLocation()));
  for (const SearchPoint &p : GetBoundaryPoints())
    flat_bb.Expand(p.GetFlatLocation());
  flat_bb.Grow(1);
}

void
OrderedTaskPoint::ScanBounds(GeoBounds &bounds) const
{
  bounds.Extend(GetLocation());
  for (const GeoPoint &p : GetObservationZone().GetBoundary())
    bounds.Extend(p);
}

const SearchPointVector &
OrderedTaskPoint::GetSearchPoints() const noexcept
{
  if (active_state == ActiveState::AfterActive ||
      (active_state == ActiveState::CurrentActive && GetType() == TaskPointType::Start))
    return GetBoundaryPoints();
  if (HasSampled())
    return GetSamplePoints();
  if (IsPast())
    return GetNominalPoints();
  return GetBoundaryPoints();
}

void
OrderedTaskPoint::UpdateBoundaryNearest(const GeoPoint &location) noexcept
{
  nearest = navigate_nearest
    ? GetObservationZone().GetBoundaryPointToward(location)
    : GeoPoint::Invalid();
}

const GeoPoint &
OrderedTaskPoint::GetNavigationLocation() const noexcept
{
  if (active_state == ActiveState::CurrentActive && nearest.IsValid())
    return nearest;
  return GetLocationRemaining();
}

GeoVector
OrderedTaskPoint::GetNextLegVector() const noexcept
{
  if (tp_next == nullptr)
    return GeoVector::Invalid();
  return tp_next->GetPlannedVector();
}
