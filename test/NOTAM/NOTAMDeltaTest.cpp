#include "NOTAMTestUtil.hpp"
#include "NOTAM/Delta.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NOTAMTest;
namespace json = boost::json;

namespace {

/** The ids of the payload's items in order; "?" for an unreadable one. */
std::string
Ids(const json::value &payload)
{
  std::string s;
  for (const auto &item : payload.at("items").as_array()) {
    std::string id;
    if (!NOTAMDelta::GetNotamIdFromItem(item, id))
      id = "?";
    if (!s.empty())
      s += ",";
    s += id;
  }
  return s;
}

std::string
Ids(const std::vector<NOTAM> &notams)
{
  std::string s;
  for (const auto &n : notams) {
    if (!s.empty())
      s += ",";
    s += n.id + "@" + n.last_updated.substr(8, 2);
  }
  return s;
}

const std::string anonymous = R"({"type":"Feature","properties":{}})";

std::string
V2(std::string_view id)
{
  return Feature(id, "", R"({"type":"Point","coordinates":[8.5,47.25]})",
                 "2026-12-02T10:00:00Z");
}

} // namespace

TEST(NOTAMDelta, ItemId)
{
  struct Case {
    const char *item;
    const char *id;
  } cases[] = {
    {R"({"properties":{"coreNOTAMData":{"notam":{"id":"A1"}}}})", "A1"},
    {R"({"properties":{"coreNOTAMData":{"notam":{"id":""}}}})", nullptr},
    {R"({"properties":{"coreNOTAMData":{"notam":{"id":7}}}})", nullptr},
    {R"({"properties":{"coreNOTAMData":{"notam":[]}}})", nullptr},
    {R"({"properties":{"coreNOTAMData":{}}})", nullptr},
    {R"({"properties":[]})", nullptr},
    {R"([])", nullptr},
  };
  for (const auto &c : cases) {
    std::string id = "unchanged";
    EXPECT_EQ(NOTAMDelta::GetNotamIdFromItem(json::parse(c.item), id), c.id != nullptr) << c.item;
    EXPECT_EQ(id, c.id != nullptr ? c.id : "unchanged") << c.item;
  }
}

TEST(NOTAMDelta, ApplyToPayload)
{
  struct Case {
    const char *what;
    std::string payload, delta;
    std::vector<std::string> removed;
    bool ok;
    std::string ids;
    /* -1: no "totalCount" */
    int total;
  } cases[] = {
    {"only removals", Payload({Feature("A1"), Feature("A2"), Feature("A3")}),
     R"({"delta":true})", {"A2", "A9"}, true, "A1,A3", 2},
    {"a changed one moves to the end", Payload({Feature("A1"), Feature("A2"), Feature("A3")}),
     R"({"delta":true,"items":[)" + V2("A1") + "]}", {}, true, "A2,A3,A1", 3},
    {"unreadable items survive and are appended", Payload({anonymous, Feature("A1")}),
     R"({"delta":true,"items":[)" + anonymous + "]}", {"A1"}, true, "?,?", 2},
    {"empty delta rewrites only the count",
     R"({"totalCount":99,"items":[)" + Feature("A1") + "]}",
     R"({"delta":true})", {}, true, "A1", 1},
    {"no count, none added", Payload({Feature("A1")}, false),
     R"({"delta":true,"items":[)" + Feature("A2") + "]}", {}, true, "A1,A2", -1},
    {"payload without items", R"({"totalCount":1})", R"({"delta":true})", {}, false, "", 1},
    {"items not an array", R"({"items":{}})", R"({"delta":true})", {}, false, "", -1},
    {"delta not an object", Payload({Feature("A1")}), R"([])", {"A1"}, false, "A1", 1},
  };

  for (const auto &c : cases) {
    auto payload = json::parse(c.payload);
    const auto before = json::serialize(payload);
    EXPECT_EQ(NOTAMDelta::ApplyDeltaToApi(payload, json::parse(c.delta), c.removed), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(json::serialize(payload), before) << c.what;
      continue;
    }
    EXPECT_EQ(Ids(payload), c.ids) << c.what;
    const auto *total = payload.as_object().if_contains("totalCount");
    if (c.total < 0) {
      EXPECT_EQ(total, nullptr) << c.what;
    } else {
      ASSERT_NE(total, nullptr) << c.what;
      EXPECT_TRUE(total->is_uint64()) << c.what;
      EXPECT_EQ(total->to_number<int>(), c.total) << c.what;
    }
  }
}

TEST(NOTAMDelta, ApplyToList)
{
  const std::string collection =
    R"({"type":"GeometryCollection","geometries":[)"
    R"({"type":"Point","coordinates":[8,47]},{"type":"Point","coordinates":[9,47]},)"
    R"({"type":"Point","coordinates":[9,48]}]})";

  auto notams = NOTAMClient::ParseNOTAMGeoJSON(
    Payload({Feature("A1"), Feature("A2", "", collection), Feature("A3")}));
  ASSERT_EQ(Ids(notams), "A1@01,A2@01,A2@01,A2@01,A3@01");

  /* the three records of A2 go, its one new record comes at the end */
  auto delta = NOTAMClient::ParseNOTAMResponse(
    json::parse(R"({"delta":true,"items":[)" + V2("A2") + "]}"));
  NOTAMDelta::ApplyDeltaToNOTAMs(notams, delta, {"A3"});
  EXPECT_EQ(Ids(notams), "A1@01,A2@02");

  /* an empty delta changes nothing */
  NOTAMDelta::ApplyDeltaToNOTAMs(notams, NOTAMClient::NOTAMResponse{}, {});
  EXPECT_EQ(Ids(notams), "A1@01,A2@02");
}

TEST(NOTAMDelta, KnownIds)
{
  std::vector<NOTAM> notams(4);
  notams[0].id = "A1"; notams[0].last_updated = "v1";
  notams[1].id = "A1"; notams[1].last_updated = "v2";
  notams[2].id = "A2";
  notams[3].last_updated = "v3";

  const auto known = BuildKnownNotamIds(notams);
  ASSERT_EQ(known.size(), 1u);
  EXPECT_EQ(known.at("A1"), "v1");

  /* records without versions give nothing to ask for: a full fetch */
  notams[0].last_updated.clear();
  notams[1].last_updated.clear();
  EXPECT_TRUE(BuildKnownNotamIds(notams).empty());
}
