#include "Delta.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <unordered_set>

namespace json = boost::json;

namespace NOTAMDelta {

bool
IsApiResponseValid(const json::value &payload) noexcept
{
  const auto *o = payload.if_object();
  if (o == nullptr)
    return false;
  const auto *items = o->if_contains("items");
  return items != nullptr && items->is_array();
}

bool
GetNotamIdFromItem(const json::value &item, std::string &id)
{
  const json::value *v = &item;
  for (const char *key : {"properties", "coreNOTAMData", "notam"}) {
    const auto *o = v->if_object();
    if (o == nullptr)
      return false;
    v = o->if_contains(key);
    if (v == nullptr)
      return false;
  }

  const auto *notam = v->if_object();
  if (notam == nullptr)
    return false;

  const auto *value = notam->if_contains("id");
  if (value == nullptr || !value->is_string() || value->get_string().empty())
    return false;

  id = value->get_string();
  return true;
}

bool
ApplyDeltaToApi(json::value &payload, const json::value &delta,
                const std::vector<std::string> &removed_ids)
{
  if (!payload.is_object() || !delta.is_object() || !IsApiResponseValid(payload))
    return false;

  auto &o = payload.get_object();
  auto &items = o["items"].get_array();

  const auto *delta_items_value = delta.get_object().if_contains("items");
  const json::array *delta_items = delta_items_value != nullptr
    ? delta_items_value->if_array()
    : nullptr;

  std::unordered_set<std::string> drop(removed_ids.begin(), removed_ids.end());
  if (delta_items != nullptr) {
    std::string id;
    for (const auto &item : *delta_items)
      if (GetNotamIdFromItem(item, id))
        drop.insert(id);
  }

  if (!drop.empty()) {
    json::array kept(items.storage());
    kept.reserve(items.size());
    std::string id;
    for (auto &item : items)
      if (!GetNotamIdFromItem(item, id) || !drop.contains(id))
        kept.push_back(std::move(item));
    items = std::move(kept);
  }

  if (delta_items != nullptr)
    for (const auto &item : *delta_items)
      items.push_back(item);

  if (auto *total = o.if_contains("totalCount"))
    *total = std::uint64_t(items.size());

  return true;
}

void
ApplyDeltaToNOTAMs(std::vector<NOTAM> &notams,
                   const NOTAMClient::NOTAMResponse &delta,
                   const std::vector<std::string> &removed_ids)
{
  std::unordered_set<std::string> drop(removed_ids.begin(), removed_ids.end());
  for (const auto &n : delta.notams)
    if (!n.id.empty())
      drop.insert(n.id);

  if (!drop.empty())
    std::erase_if(notams, [&drop](const NOTAM &n){
      return !n.id.empty() && drop.contains(n.id);
    });

  for (const auto &n : delta.notams)
    if (!n.id.empty())
      notams.push_back(n);
}

} // namespace NOTAMDelta

KnownNOTAMMap
BuildKnownNotamIds(const std::vector<NOTAM> &notams)
{
  KnownNOTAMMap known;
  known.reserve(notams.size());
  for (const auto &n : notams)
    if (!n.id.empty() && !n.last_updated.empty())
      known.try_emplace(n.id, n.last_updated);
  return known;
}
