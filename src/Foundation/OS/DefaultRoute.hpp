#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/*
 * Whether the system has a way out: a default route (IPv4 or IPv6)
 * through an interface that is up and is not a loop-back interface.
 */

/** The interfaces of the usable default routes in the text of
    /proc/net/route. */
std::vector<std::string>
ParseIPv4DefaultRoutes(std::string_view route_text);

/** The same for /proc/net/ipv6_route (reject routes left out). */
std::vector<std::string>
ParseIPv6DefaultRoutes(std::string_view ipv6_route_text);

/** Whether the named interface is up and not loop-back. */
bool
IsInterfaceUsable(const char *name) noexcept;

/**
 * Reads both route tables and checks the interfaces with
 * @p usable (default: IsInterfaceUsable()).  Missing tables count as
 * having no route.
 */
bool
HasUsableDefaultRoute(const std::function<bool(const char *)> &usable = {}) noexcept;
