#include "FileLineReader.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Path.hpp"

#include <string>

FileLineReaderA::FileLineReaderA(Path path)
  :file(path), buffered(file)
{
  buffered.SetOverlongHandler([name = std::string{path.ToStringView()}](unsigned line){
    LogFormat("Skipped line {} of {}: too long", line, name);
  });
}
