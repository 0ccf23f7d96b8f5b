#pragma once

#include "PagedTextDialog.hpp"

#include <cstddef>
#include <memory>
#include <span>

namespace UI { class SingleWindow; }

/**
 * Inflates a built-in gzip document into a buffer of eight times its
 * stored size; null when the stream is invalid or does not end inside
 * that buffer.
 */
std::unique_ptr<char[]>
DecompressDocument(std::span<const std::byte> data);

/** The about page's markdown (at most 1023 bytes). */
std::string
BuildAboutText(bool dark);

/** The six pages: about, news, authors, change log, notices, licence. */
std::vector<TextPage>
MakeCreditsPages(bool dark);

void
dlgCreditsShowModal(UI::SingleWindow &parent);
