#pragma once
// The one way the game's durable files reach the disk: whole-file
// replacements (a temporary file, synced, renamed over the old one, the
// folder synced) and appends (written, synced).
//
// Until Start() every write is made on the caller's thread before it
// returns, as the tools and the tests expect. Once started, a thread of its
// own makes the writes and the caller gets a ticket: the frame never waits
// for the disk, and a step that depends on a write waits for its ticket.
//
// Order: when a ticket is done, every write asked for before it is on the
// disk too. What is asked for while the thread is busy becomes one batch: a
// file replaced several times is written once, with its last content, and
// appends to one file are one write; each file and each folder is synced
// once per batch. Inside a batch files are written in the order of their
// first write in it, so a kill midway finds every file whole, each at a
// version it really had, but one file may be ahead of another. Where a
// reader checks one file against another, Barrier() keeps what came before
// it in a batch of its own.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumi {

class DurableWriter {
 public:
  using Ticket = uint64_t;

  // The process's writer.
  static DurableWriter& Main();

  DurableWriter() = default;
  ~DurableWriter();
  DurableWriter(const DurableWriter&) = delete;
  DurableWriter& operator=(const DurableWriter&) = delete;

  // Starts the writer's thread (again after Stop).
  void Start();
  // Makes every write asked for so far, then ends the thread: later writes
  // are made on the caller's thread again.
  void Stop();
  bool Threaded() const;

  // Replaces path's content through temp (its own name when empty). When
  // backup is given, the content the path held goes there first. On the
  // caller's thread a failure throws std::system_error as the write would;
  // on the writer's it is logged and its ticket's Wait returns false.
  Ticket Replace(const std::filesystem::path& path, std::string bytes, unsigned mode, std::filesystem::path temp = {},
                 std::filesystem::path backup = {});
  // Removes path (nothing when it is not there).
  Ticket Remove(const std::filesystem::path& path);
  // Adds text at the end of path (created with mode 0644), synced when sync.
  Ticket Append(const std::filesystem::path& path, std::string text, bool sync = true);
  // Writes asked for before this reach the disk before any asked for after.
  void Barrier();

  // What a replacement or removal still on its way leaves in path: a read
  // sees the game's own last write. Nothing when none is on its way.
  struct Content {
    bool exists = false;
    std::string bytes;
  };
  std::optional<Content> Pending(const std::filesystem::path& path) const;

  // The ticket of the last write asked for (0 before any).
  Ticket Last() const;
  bool Done(Ticket ticket) const;
  // Until the ticket is done; false when a batch up to it failed.
  bool Wait(Ticket ticket);
  bool Flush() { return Wait(Last()); }

  // Files and folders synced so far (for the figures).
  uint64_t Syncs() const;

 private:
  struct Job {
    Ticket ticket = 0;
    bool append = false;
    bool remove = false;  // a replacement by nothing
    std::filesystem::path path, temp, backup;
    std::string bytes;
    unsigned mode = 0;
    bool sync = true;
  };
  struct Batch {
    Ticket first = 0;  // every ticket from first to the last job's is in it
    std::vector<Job> jobs;
  };

  Ticket add(Job job);
  // Writes a batch in order; false (and logged) when any write failed.
  bool write(Batch& batch, bool rethrow);
  void run();

  mutable std::mutex mutex_;
  std::condition_variable work_, finished_;
  // Batches waiting; only the last one still takes new writes.
  std::deque<Batch> queue_;
  const Batch* writing_ = nullptr;  // the batch the thread is making
  bool open_ = false;  // the last batch in queue_ takes new writes
  Ticket next_ = 0, done_ = 0;
  Ticket failedFrom_ = 1, failedTo_ = 0;  // the last batch that failed; none yet
  bool stopping_ = false;
  bool running_ = false;  // writes are queued for the thread (until it has drained them when stopped)
  std::thread thread_;
  uint64_t syncs_ = 0;
};

}  // namespace lumi
