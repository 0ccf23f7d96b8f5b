#pragma once

#include "AbstractReplay.hpp"
#include "Recording/IGC/IGCFix.hpp"
#include "Foundation/IO/FileLineReader.hpp"

struct NMEAInfo;

/**
 * Turns a B record into a fix record as the IGC replay plays it: time of
 * day as clock, location, altitudes, the extensions; marked as replayed.
 */
void
IgcFixToRecord(const IGCFix &fix, NMEAInfo &data) noexcept;

/** The valid B records of an IGC file. */
class IgcReplay final : public AbstractReplay {
  FileLineReaderA reader;
  IGCExtensions extensions;

public:
  /** @throws std::system_error when the file cannot be opened */
  explicit IgcReplay(Path path);

  bool Update(NMEAInfo &data) override;
};
