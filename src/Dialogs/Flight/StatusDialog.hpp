#pragma once

struct NMEAInfo;

/** "Disconnected", "3D fix", "2D fix" or "Fix invalid" (untranslated). */
[[gnu::pure]] const char *
GetGPSLockText(const NMEAInfo &basic) noexcept;

/** The status pages; @p page -1 reopens the page shown last. */
void
dlgStatusShowModal(int page);
