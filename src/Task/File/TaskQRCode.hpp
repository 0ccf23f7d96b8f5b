#pragma once

#include "Foundation/Util/Hook.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class OrderedTask;

/**
 * Tells the task manager dialog that a task waits in the pending slot; the
 * dialog layer installs the real one, which posts a deferred call through
 * the UI event queue and then takes the task with TakePendingTask().  The
 * default does nothing: the task stays in the slot.
 */
// Installed by InstallDialogs() (Dialogs/InstallDialogs.cpp).
inline Hook<void()> PostTaskChangedNotification{[]() {}};

/**
 * Decodes a task QR text by its prefix ("XCTSK:", "ZPL:" or "CUP:", case
 * ignored) with the default task behaviour and hands the task over with
 * SetPendingTask().
 *
 * @throws std::invalid_argument "Not a task QR code" and the XCTrack and
 * polyline errors, std::runtime_error "Invalid task", the parsers' errors
 */
void
DecodeTaskQRCode(std::string_view text);

/** "ZPL:" and the task's XML without line breaks; nothing when writing fails. */
std::optional<std::string>
EncodeTaskQRCode(const OrderedTask &task) noexcept;

/**
 * Puts the task (geometry updated) into the pending slot, replacing any
 * task still there, and posts the notification.
 */
void
SetPendingTask(std::unique_ptr<OrderedTask> task);

/** Moves the pending task out, leaving the slot empty. */
std::unique_ptr<OrderedTask>
TakePendingTask() noexcept;

/** Whether a task waits in the pending slot. */
bool
HasPendingTask() noexcept;
