#include "ZipLineReader.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <string>

ZipLineReaderA::ZipLineReaderA(const ZipArchive &archive, const char *path)
  :WithZipReader(archive, path), BufferedLineReader(zip_reader)
{
  GetBufferedReader().SetOverlongHandler([name = std::string{path}](unsigned line){
    LogFormat("Skipped line {} of {}: too long", line, name);
  });
}
