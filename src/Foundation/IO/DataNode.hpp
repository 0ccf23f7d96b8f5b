#pragma once

#include "Foundation/Time/RoughTime.hpp"

#include <memory>
#include <vector>

class Angle;

/**
 * Read access to structured data (tasks above all), independent of the
 * file format.  Every returned node is owned by the caller.
 */
class ConstDataNode {
public:
  using List = std::vector<std::unique_ptr<ConstDataNode>>;

  virtual ~ConstDataNode() noexcept = default;

  virtual const char *GetName() const noexcept = 0;

  /** The first child of that name (ASCII case ignored), or null. */
  virtual std::unique_ptr<ConstDataNode> GetChildNamed(const char *name) const = 0;

  /** All children in document order. */
  virtual List ListChildren() const = 0;

  /** The children of that name (ASCII case ignored), in document order. */
  virtual List ListChildrenNamed(const char *name) const = 0;

  /** The attribute's value, or null. */
  virtual const char *GetAttribute(const char *name) const noexcept = 0;
};

/**
 * Write access to structured data.  The typed setters format their value
 * and end in SetAttribute(name, text).
 */
class WritableDataNode {
public:
  virtual ~WritableDataNode() noexcept = default;

  /** Appends a new child element at the end of the children. */
  virtual std::unique_ptr<WritableDataNode> AppendChild(const char *name) = 0;

  /** Adds the attribute at the head of the list (an existing one of the
      same name is not checked for). */
  virtual void SetAttribute(const char *name, const char *value) = 0;

  /** "%g" */
  void SetAttribute(const char *name, double value);

  /** in degrees, as a double */
  void SetAttribute(const char *name, Angle value);

  void SetAttribute(const char *name, int value);
  void SetAttribute(const char *name, unsigned value);

  /** "1" or "0" */
  void SetAttribute(const char *name, bool value);

  /** "HH:MM"; nothing is written for the invalid time 0xFFFF */
  void SetAttribute(const char *name, TimeSinceMidnight value);
};
