#pragma once

class MultipleDevices;

/**
 * The "Devices" dialog: the ten slots with their status, editing,
 * enabling, reconnecting, flight download, management, the port monitor
 * and the communication log.  Does nothing without a device blackboard.
 * UI thread.
 *
 * @param devices may be null: then no slot is reopened
 */
void
ShowDeviceList(MultipleDevices *devices);
