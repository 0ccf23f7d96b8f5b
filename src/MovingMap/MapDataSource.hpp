#pragma once

class MapBlackboard;

/**
 * Where the map's records, settings and UI state come from: the map's
 * owner, which copies them into the map's blackboard before each frame,
 * on the UI thread, so that the frame draws the newest ones.
 */
class MapDataSource {
public:
  virtual void ReadMapData(MapBlackboard &blackboard) noexcept = 0;

protected:
  ~MapDataSource() noexcept = default;
};
