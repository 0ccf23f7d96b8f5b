#include "TileWorkers.hpp"
#include "J2kDecoder.hpp"
#include "TileOutput.hpp"
#include "TileStructure.hpp"
#include "Foundation/OS/Thread/Thread.hpp"

#include <algorithm>
#include <thread>

unsigned
J2kDefaultTileThreads() noexcept
{
  const unsigned n = std::thread::hardware_concurrency();
  return n > 1 ? std::min(n, 8u) : 0;
}

class J2kTileWorkers::Worker final : public Thread {
  J2kTileWorkers &workers;

public:
  explicit Worker(J2kTileWorkers &_workers) noexcept
    :Thread("J2kTile"), workers(_workers) {}

protected:
  void Run() noexcept override {
    workers.Work();
  }
};

J2kTileWorkers::J2kTileWorkers(J2kDecoder &_decoder,
                               unsigned _max_threads)
  :decoder(_decoder), max_threads(_max_threads),
   max_jobs(2 * std::max(_max_threads, 1u))
{
}

J2kTileWorkers::~J2kTileWorkers() noexcept
{
  {
    const std::lock_guard lock{mutex};
    stop = true;
  }
  work_cond.notify_all();

  for (auto &thread : threads)
    thread->Join();
}

J2kTileWorkers::Job *
J2kTileWorkers::FindQueued() noexcept
{
  for (Job &job : jobs)
    if (job.state == Job::State::QUEUED)
      return &job;
  return nullptr;
}

void
J2kTileWorkers::Run(Job &job, std::unique_lock<std::mutex> &lock) noexcept
{
  job.state = Job::State::RUNNING;
  const bool skip = failed;
  lock.unlock();

  /* after a failure the later tiles are dropped anyway */
  const int result = skip ? -1
    : decoder.code_stream.compute_tile(decoder, *job.tile);

  lock.lock();
  job.result = result;
  job.state = Job::State::DONE;
  done_cond.notify_all();
}

void
J2kTileWorkers::Work() noexcept
{
  std::unique_lock lock{mutex};
  while (true) {
    Job *job = FindQueued();
    if (stop)
      return;

    if (job == nullptr) {
      ++idle_threads;
      work_cond.wait(lock);
      --idle_threads;
      continue;
    }

    Run(*job, lock);
  }
}

void
J2kTileWorkers::StartThread() noexcept
{
  try {
    auto worker = std::make_unique<Worker>(*this);
    worker->Start();
    threads.push_back(std::move(worker));
  } catch (...) {
    /* fewer threads (or none: the decoding thread does the work while
       it waits) */
  }
}

void
J2kTileWorkers::DeliverFront(bool wait) noexcept
{
  std::unique_lock lock{mutex};
  while (!jobs.empty()) {
    Job &front = jobs.front();
    if (front.state != Job::State::DONE) {
      if (!wait)
        return;

      /* rather than sit idle, decode a queued tile here */
      if (Job *job = FindQueued())
        Run(*job, lock);
      else
        done_cond.wait(lock);
      continue;
    }

    const std::unique_ptr<J2kTile> tile = std::move(front.tile);
    const int result = front.result;
    jobs.pop_front();
    wait = false;

    if (failed)
      continue;

    lock.unlock();
    /* the callback target may take its own locks: not under ours */
    const bool ok = result == 0 && J2kDeliverTile(decoder, *tile) == 0;
    lock.lock();
    if (!ok)
      failed = true;
  }
}

int
J2kTileWorkers::Submit(std::unique_ptr<J2kTile> tile) noexcept
{
  if (failed)
    return -1;

  {
    std::unique_lock lock{mutex};
    while (jobs.size() >= max_jobs) {
      lock.unlock();
      DeliverFront(true);
      lock.lock();
    }

    try {
      jobs.emplace_back().tile = std::move(tile);
    } catch (const std::bad_alloc &) {
      return -1;
    }

    if (idle_threads == 0 && threads.size() < max_threads)
      StartThread();
  }
  work_cond.notify_one();

  DeliverFront(false);
  return failed ? -1 : 0;
}

int
J2kTileWorkers::Flush() noexcept
{
  while (true) {
    {
      const std::lock_guard lock{mutex};
      if (jobs.empty())
        break;
    }
    DeliverFront(true);
  }

  return failed ? -1 : 0;
}
