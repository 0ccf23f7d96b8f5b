#pragma once

#include "Foundation/OS/Path.hpp"

#include <memory>
#include <string>
#include <vector>

class OrderedTask;
class Waypoints;
struct TaskBehaviour;
struct TaskFileLosses;

/** A file that holds one or more tasks, in one of the task file formats. */
class TaskFile {
protected:
  AllocatedPath path;

  explicit TaskFile(Path _path) : path(_path) {}

public:
  virtual ~TaskFile() noexcept = default;

  TaskFile(const TaskFile &) = delete;
  TaskFile &operator=(const TaskFile &) = delete;

  Path GetPath() const noexcept { return path; }

  /**
   * One name per task of the file (possibly empty).
   *
   * @throws for ".cup" and ".igc" files that cannot be read
   */
  virtual std::vector<std::string> GetList() const = 0;

  /**
   * Task number @p index, or nothing.  Only ".tsk" files (their reading
   * and decoding errors, which name the file) and ".xctsk" files (their
   * decoding errors) throw.
   */
  virtual std::unique_ptr<OrderedTask> GetTask(const TaskBehaviour &behaviour,
                                               const Waypoints *waypoints,
                                               unsigned index) const = 0;

  /**
   * The reader for the path's ending (".tsk", ".cup", ".igc", ".xctsk",
   * case ignored); nothing for any other.
   */
  static std::unique_ptr<TaskFile> Create(Path path);

  /** Create() and GetTask(); nothing without a reader. */
  static std::unique_ptr<OrderedTask> GetTaskByIndex(Path path, const TaskBehaviour &behaviour,
                                                     const Waypoints *waypoints,
                                                     unsigned index);
};

/** The system's own ".tsk" XML files: one unnamed task. */
class TaskFileZeplor final : public TaskFile {
public:
  explicit TaskFileZeplor(Path _path) : TaskFile(_path) {}
  std::vector<std::string> GetList() const override { return {std::string{}}; }
  std::unique_ptr<OrderedTask> GetTask(const TaskBehaviour &behaviour,
                                       const Waypoints *waypoints,
                                       unsigned index) const override;

  /** The task, and in @p losses what a read in part lost. */
  std::unique_ptr<OrderedTask> GetTask(const TaskBehaviour &behaviour,
                                       const Waypoints *waypoints,
                                       TaskFileLosses *losses) const;
};

/** The task section of SeeYou ".cup" files. */
class TaskFileSeeYou final : public TaskFile {
public:
  explicit TaskFileSeeYou(Path _path) : TaskFile(_path) {}
  std::vector<std::string> GetList() const override;
  std::unique_ptr<OrderedTask> GetTask(const TaskBehaviour &behaviour,
                                       const Waypoints *waypoints,
                                       unsigned index) const override;
};

/** The declaration of IGC flight logs. */
class TaskFileIGC final : public TaskFile {
public:
  explicit TaskFileIGC(Path _path) : TaskFile(_path) {}
  std::vector<std::string> GetList() const override;
  std::unique_ptr<OrderedTask> GetTask(const TaskBehaviour &behaviour,
                                       const Waypoints *waypoints,
                                       unsigned index) const override;
};

/** Compact XCTrack ".xctsk" files: one unnamed task. */
class XCTrackTaskFile final : public TaskFile {
public:
  explicit XCTrackTaskFile(Path _path) : TaskFile(_path) {}
  std::vector<std::string> GetList() const override { return {std::string{}}; }
  /** @throws the file's and the decoder's errors */
  std::unique_ptr<OrderedTask> GetTask(const TaskBehaviour &behaviour,
                                       const Waypoints *waypoints,
                                       unsigned index) const override;
};
