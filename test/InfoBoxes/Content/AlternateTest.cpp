#include "ContentFixture.hpp"
#include "TaskFixture.hpp"
#include "InfoBoxes/Content/Alternate.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "Task/Unordered/AlternateTask.hpp"

namespace {

using C = ContentFixture;

/* a glider at 1500 m, 5 km south of the origin, flying north */
void
Flying(C &f)
{
  f.basic.location = ManagerTest::Offset(ManagerTest::kOrigin, 180, 5000);
  f.basic.location_available = C::Now();
  f.GpsAltitude(1500);
  f.Track(0);
}

/* the slots are process-wide: back to automatic after each test */
struct Slots {
  ~Slots() {
    SetAlternateSlot(0, nullptr);
    SetAlternateSlot(1, nullptr);
  }
};

struct AlternateRig : TaskFixture {
  Slots slots;
  /* 3 km east of the glider; 150 km east */
  WaypointPtr near_field = ManagerTest::AddField(db, 120, 5000, "Near", 300);
  WaypointPtr far_field = ManagerTest::AddAirfield(db, 90, 150000, "Far", 300);

  AlternateRig() {
    db.Optimise();
    protected_task_manager.SetGlidePolar(ManagerTest::Polar(1));
  }

  /* the task manager's list, as its abort task would have it */
  void SetAlternates(std::initializer_list<WaypointPtr> list) {
    ProtectedTaskManager::ExclusiveLease lease(protected_task_manager);
    auto &alternates = const_cast<AlternateList &>(lease->GetAlternates());
    alternates.clear();
    GlideResult none;
    none.Reset();
    for (const auto &w : list)
      alternates.emplace_back(w, none);
  }
};

} // namespace

TEST(InfoBoxContent, Alternates)
{
  AlternateRig rig;
  C f;
  Flying(f);

  /* automatic with one alternate: the first slot shows it, the second
     nothing */
  rig.SetAlternates({rig.near_field});
  auto data = f.Run(67);
  EXPECT_EQ(std::string(data.title), "Altn 1 AUTO");
  EXPECT_EQ(std::string(data.comment), "Near");
  EXPECT_NE(std::string(data.value), "---");
  EXPECT_EQ(data.value_color, 2);  // in final glide
  data = f.Run(68);
  EXPECT_EQ(std::string(data.title), "Altn 2 AUTO");
  EXPECT_EQ(std::string(data.value), "---");
  EXPECT_EQ(std::string(data.comment), "");

  data = f.Run(128);
  EXPECT_EQ(std::string(data.title), "Altn 1 AltD AUTO");
  EXPECT_EQ(data.value[0], '+');
  EXPECT_EQ(std::string(f.Run(69).title), "Altn 1 GR AUTO");

  /* without a track the name box shows nothing */
  f.basic.track_available.Clear();
  EXPECT_EQ(std::string(f.Run(67).value), "---");
  f.Track(0);

  /* a place out of reach: red when chosen by hand, default when proposed */
  rig.SetAlternates({rig.far_field});
  EXPECT_EQ(f.Run(128).value_color, 0);
  SetAlternateSlot(0, rig.far_field);
  data = f.Run(128);
  EXPECT_EQ(std::string(data.title), "Altn 1 AltD MAN");
  EXPECT_EQ(std::string(data.comment), "Far");
  EXPECT_EQ(data.value_color, 1);

  /* just above it, its glide ratio is not valid: "---" and no name, the
     colour stays */
  f.GpsAltitude(700);
  data = f.Run(69);
  EXPECT_EQ(std::string(data.value), "---");
  EXPECT_EQ(std::string(data.comment), "");
  EXPECT_EQ(data.value_color, 1);

  /* without a task manager: nothing */
  decltype(InfoBoxHooks::get_task_manager)::Scoped none{
    InfoBoxHooks::get_task_manager, [] { return (ProtectedTaskManager *)nullptr; }};
  EXPECT_EQ(std::string(f.Run(67).value), "---");
}

TEST(InfoBoxContent, AlternateClick)
{
  struct FakeDialogs : InfoBoxDialogs::WaypointDialogs {
    int slot = -1;
    FakeDialogs() { InfoBoxDialogs::SetWaypointDialogs(this); }
    ~FakeDialogs() noexcept override { InfoBoxDialogs::SetWaypointDialogs(nullptr); }
    void ShowAlternates(unsigned s) override { slot = int(s); }
  } dialogs;

  C f;
  /* without a waypoint database the list cannot open */
  EXPECT_FALSE(InfoBoxFactory::Create(118)->HandleClick());
  AlternateRig rig;
  EXPECT_TRUE(InfoBoxFactory::Create(118)->HandleClick());
  EXPECT_EQ(dialogs.slot, 1);
  EXPECT_TRUE(InfoBoxFactory::Create(128)->HandleClick());
  EXPECT_EQ(dialogs.slot, 0);
}
