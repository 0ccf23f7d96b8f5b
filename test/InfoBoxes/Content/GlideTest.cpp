#include "ContentFixture.hpp"

namespace {

void
Solution(GlideResult &r, double altitude_difference, double drifted)
{
  r.Reset();
  r.validity = GlideResult::Validity::Valid;
  r.pure_glide_altitude_difference = altitude_difference;
  r.altitude_difference = drifted;
  r.min_arrival_altitude = 300;
  r.height_glide = 1050;
}

} // namespace

TEST(InfoBoxContent, GlideRatios)
{
  using C = ContentFixture;
  CheckRows({
    {"instant", 4, [](C &f) { f.calculated.gr = 35.26; }, "35.3", nullptr, {}, nullptr, {}, Unit::GRADIENT},
    {"instant not computed", 4, [](C &f) { f.calculated.gr = 999; }, "---"},
    {"cruise without location", 5, [](C &f) { f.calculated.cruise_gr = 42; },
     "42.0", ""},
    {"cruise with its distance", 5, [](C &f) {
       f.calculated.cruise_gr = 42;
       f.Location();
       f.calculated.circling.cruise_start_location = GeoPoint::FromDegrees(7, 50.1);
     }, "42.0", "11.1 km"},
    {"final GR above the glide", 66, [](C &f) {
       f.calculated.task_stats.task_valid = true;
       f.calculated.task_stats.glide_required = -3;
     }, "+++"},
    {"final GR", 66, [](C &f) {
       f.calculated.task_stats.task_valid = true;
       f.calculated.task_stats.glide_required = 28.04;
     }, "28.0"},
    {"final GR out of reach", 19, [](C &f) {
       f.calculated.task_stats.task_valid = true;
       f.calculated.task_stats.glide_required = 1200;
     }, "---"},
    {"final GR without task", 66, nullptr, "---"},
    {"average climbing", 71, [](C &f) { f.calculated.average_gr = -12; }, "^^^"},
    {"average level", 71, [](C &f) { f.calculated.average_gr = 1500; }, "+++"},
    {"average unknown", 71, [](C &f) { f.calculated.average_gr = 0; }, "---"},
    {"average", 71, [](C &f) { f.calculated.average_gr = 150.4; }, "150"},
    {"L/D vario without TE vario", 53, [](C &f) {
       f.calculated.ld_vario = 40;
       f.basic.airspeed_available = C::Now();
     }, "---"},
    {"L/D vario", 53, [](C &f) {
       f.calculated.ld_vario = 40;
       f.basic.airspeed_available = C::Now();
       f.basic.total_energy_vario_available = C::Now();
     }, "40.0"},
    {"required altitude", 16, [](C &f) {
       f.calculated.task_stats.task_valid = true;
       Solution(f.calculated.task_stats.total.solution_remaining, 0, 0);
     }, "1350"},
    {"required altitude not solved", 16, [](C &f) {
       f.calculated.task_stats.task_valid = true;
       f.calculated.task_stats.total.solution_remaining.Reset();
     }, "---"},
    {"arrival with drift", 15, [](C &f) {
       f.calculated.task_stats.task_valid = true;
       Solution(f.calculated.task_stats.total.solution_remaining, 200, 150);
     }, "+150"},
    {"arrival without drift", 15, [](C &f) {
       f.calculated.task_stats.task_valid = true;
       f.settings.task.glide.predict_wind_drift = false;
       Solution(f.calculated.task_stats.total.solution_remaining, 200, 150);
     }, "+200"},
    {"arrival at MacCready 0", 109, [](C &f) {
       f.calculated.task_stats.task_valid = true;
       Solution(f.calculated.task_stats.total.solution_mc0, -80, -90);
     }, "-90"},
    {"height trend falling", 64, [](C &f) {
       f.calculated.task_stats.task_valid = true;
       f.calculated.task_stats.total.vario = -0.4;
     }, "-0.4", nullptr, 1},
    {"cruise efficiency before the start", 97, [](C &f) {
       f.calculated.task_stats.task_valid = true;
     }, "---"},
    {"cruise efficiency", 97, [](C &f) {
       auto &stats = f.calculated.task_stats;
       stats.task_valid = true;
       stats.start.time = 3600;
       stats.cruise_efficiency = 0.876;
       stats.effective_mc = 1.2;
     }, "87", "1.2 m/s"},
  });
}
