#pragma once

class OperationEnvironment;

/**
 * A piece of blocking work run on a job thread (JobDialog(),
 * AsyncJobRunner).  It reports progress, texts and errors through the
 * environment, watches it for a cancel, and fails by throwing.
 */
class Job {
public:
  virtual ~Job() noexcept = default;

  virtual void Run(OperationEnvironment &env) = 0;
};
