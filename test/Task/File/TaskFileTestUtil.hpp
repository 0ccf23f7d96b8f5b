#pragma once

#include "Foundation/IO/DataNodeXML.hpp"
#include "Foundation/IO/XMLParser.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/File/TaskXml.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Task/ObservationZones/ObservationZonePoint.hpp"
#include "Task/Ordered/OrderedTask.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace TaskFileTest {

namespace fs = std::filesystem;

/** A fresh directory, removed with its contents at the end of the scope. */
class TempDir {
  fs::path path;

public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "zeplor-taskfile-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    path = tmpl;
  }

  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }

  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  const fs::path &Get() const noexcept { return path; }
  std::string operator/(std::string_view name) const { return (path / name).string(); }
};

inline void
WriteText(const std::string &path, std::string_view text)
{
  fs::create_directories(fs::path{path}.parent_path());
  std::ofstream out{path, std::ios::binary};
  out << text;
}

inline std::string
ReadText(const std::string &path)
{
  std::ifstream in{path, std::ios::binary};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/** The process log opened once in a folder of its own, before any test moves the data path. */
inline Path
EnsureLogOpened()
{
  if (GetProcessLog().GetPath().IsNull()) {
    static const TempDir dir;
    SetSingleDataPath(dir.Get().c_str());
    LogString("test log opened");
    DeinitialiseDataPath();
  }
  return GetProcessLog().GetPath();
}

/** What was logged after construction. */
class LogCapture {
  std::size_t offset;

  static std::string ReadAll() { return ReadText(EnsureLogOpened().c_str()); }

public:
  LogCapture() : offset(ReadAll().size()) {}

  std::string Get() const {
    const std::string all = ReadAll();
    return offset <= all.size() ? all.substr(offset) : all;
  }
};

/** A data directory of its own for the scope. */
class ScopedDataPath {
  TempDir dir;

public:
  ScopedDataPath() {
    EnsureLogOpened();
    SetSingleDataPath(dir.Get().c_str());
  }

  ~ScopedDataPath() { DeinitialiseDataPath(); }

  const TempDir &Dir() const noexcept { return dir; }
  std::string operator/(std::string_view name) const { return dir / name; }
};

inline TaskBehaviour
DefaultBehaviour()
{
  TaskBehaviour b;
  b.SetDefaults();
  return b;
}

/** A task read from an XML text through the node layer. */
inline std::unique_ptr<OrderedTask>
ReadXml(std::string_view xml, const Waypoints *waypoints = nullptr,
        const TaskBehaviour &behaviour = DefaultBehaviour())
{
  const XMLNode root = ParseXMLString(xml);
  auto task = std::make_unique<OrderedTask>(behaviour);
  DeserialiseTask(*task, ConstDataNodeXML{root}, waypoints);
  return task;
}

/** One "Point" element. */
inline std::string
PointXml(std::string_view kind, std::string_view name, double lon, double lat,
         std::string_view zone = "<ObservationZone type=\"Cylinder\" radius=\"500\"/>",
         std::string_view extra = "")
{
  std::ostringstream s;
  s.precision(12);
  s << "<Point type=\"" << kind << "\"" << extra << "><Waypoint name=\"" << name
    << "\" id=\"0\" comment=\"\"><Location longitude=\"" << lon << "\" latitude=\"" << lat
    << "\"/></Waypoint>" << zone << "</Point>";
  return s.str();
}

inline WaypointPtr
AddWaypoint(Waypoints &db, std::string name, const GeoPoint &location)
{
  Waypoint wp(location);
  wp.name = std::move(name);
  return db.Append(std::move(wp));
}

inline ObservationZone::Shape
ShapeOf(const OrderedTask &task, unsigned i)
{
  return task.GetPoint(i)->GetObservationZone().GetShape();
}

} // namespace TaskFileTest
