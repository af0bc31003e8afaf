/*
 * Turns requests to replace, remove or append to files into numbered jobs and carries them out.
 * add() numbers each job and either writes it at once on the caller's thread or merges it into the
 * last open batch in queue_. run() takes batches from the front, hands them to write() without the
 * lock, then moves done_ forward and wakes those in Wait(). The queue, tickets and flags are
 * shared under mutex_, which must be free whenever write() is called, because write() locks it to
 * add its sync count.
 */
#include "platform/DurableWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "util/Files.h"
#include "util/Log.h"

namespace lumi {
namespace {

// The player's files are hers alone, as the whole-file writes make them.
void appendTo(const std::filesystem::path& path, const std::string& text, bool sync, uint64_t& syncs) {
  files::appendText(path, text, files::PRIVATE_FILE, sync);
  if (sync) ++syncs;
}

}  // namespace

DurableWriter& DurableWriter::Main() {
  static DurableWriter writer;
  return writer;
}

// A std::thread destroyed while still joinable ends the process, so the thread is joined first.
DurableWriter::~DurableWriter() { Stop(); }

void DurableWriter::Start() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  // Set here and not in run(), so writes asked for before the thread gets going are already queued
  // for it.
  running_ = true;
  thread_ = std::thread([this] { run(); });
}

void DurableWriter::Stop() {
  // The thread object is moved out under the lock and joined without it, because run() needs the
  // mutex to drain the queue. running_ stays true meanwhile, so writes arriving during the drain
  // still join the queue.
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;
    stopping_ = true;
    thread = std::move(thread_);
  }
  work_.notify_all();
  thread.join();
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;
}

bool DurableWriter::Threaded() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

DurableWriter::Ticket DurableWriter::Replace(const std::filesystem::path& path, std::string bytes, unsigned mode,
                                             std::filesystem::path temp, std::filesystem::path backup) {
  Job job;
  job.path = path;
  job.temp = std::move(temp);
  job.backup = std::move(backup);
  job.bytes = std::move(bytes);
  job.mode = mode;
  return add(std::move(job));
}

DurableWriter::Ticket DurableWriter::Remove(const std::filesystem::path& path) {
  Job job;
  job.path = path;
  job.remove = true;
  return add(std::move(job));
}

std::optional<DurableWriter::Content> DurableWriter::Pending(const std::filesystem::path& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto newest = [&](const Batch& batch) -> std::optional<Content> {
    for (auto it = batch.jobs.rbegin(); it != batch.jobs.rend(); ++it) {
      // Appends are skipped because their bytes are only a tail, not the file's whole content.
      if (it->path == path && !it->append) return Content{!it->remove, it->bytes};
    }
    return std::nullopt;
  };
  // Searched from newest to oldest: waiting batches from the back, then the one being written.
  // write() leaves its jobs unchanged, which is what lets this read them while the thread works.
  for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
    if (auto c = newest(*it)) return c;
  }
  if (writing_ != nullptr) return newest(*writing_);
  return std::nullopt;
}

DurableWriter::Ticket DurableWriter::Append(const std::filesystem::path& path, std::string text, bool sync) {
  Job job;
  job.append = true;
  job.path = path;
  job.bytes = std::move(text);
  job.sync = sync;
  return add(std::move(job));
}

DurableWriter::Ticket DurableWriter::add(Job job) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Numbered under the lock, so ticket order is the order of asking.
  const Ticket ticket = ++next_;
  job.ticket = ticket;
  if (!running_) {
    // No thread: written here and now, failures thrown to the caller.
    lock.unlock();
    Batch batch;
    batch.first = ticket;
    batch.jobs.push_back(std::move(job));
    try {
      write(batch, true);
    } catch (...) {
      lock.lock();
      // The failed ticket still counts as done; otherwise a Wait on it would not end.
      failedFrom_ = failedTo_ = ticket;
      done_ = std::max(done_, ticket);
      finished_.notify_all();
      throw;
    }
    lock.lock();
    done_ = std::max(done_, ticket);
    finished_.notify_all();
    return ticket;
  }
  // A batch is closed by Barrier() or by the thread taking it; the next write then starts a new
  // one.
  if (!open_ || queue_.empty()) {
    queue_.emplace_back();
    queue_.back().first = job.ticket;
    open_ = true;
  }
  std::vector<Job>& batch = queue_.back().jobs;
  // The newest write of the same file in this batch takes the new content
  // (an append adds to it); a write of the other kind in between keeps the
  // two apart, so neither overtakes it.
  for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
    if (it->path != job.path) continue;
    // Replace, append, replace on one file makes three jobs: the third meets the append first and
    // stops, instead of merging into the first.
    if (it->append != job.append) break;
    // The merged job keeps its place but takes the newer ticket. Replacing A, B and A again as 1,
    // 2 and 3 leaves A with 3 before B with 2, so the last job need not hold the highest ticket.
    it->ticket = job.ticket;
    if (job.append) {
      it->bytes += job.bytes;
      it->sync = it->sync || job.sync;
    } else {
      it->bytes = std::move(job.bytes);
      it->remove = job.remove;
      it->mode = job.mode;
      it->temp = std::move(job.temp);
      it->backup = std::move(job.backup);
    }
    // No wake-up is needed: the job merged into was announced when it was pushed.
    return ticket;
  }
  batch.push_back(std::move(job));
  work_.notify_one();
  return ticket;
}

void DurableWriter::Barrier() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
}

DurableWriter::Ticket DurableWriter::Last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return next_;
}

bool DurableWriter::Done(Ticket ticket) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return done_ >= ticket;
}

bool DurableWriter::Wait(Ticket ticket) {
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [&] { return done_ >= ticket; });
  // The range covers a whole batch: if 4 to 6 failed, Wait(5) is false even when that file itself
  // was written. The starting range, 1 to 0, holds no ticket.
  return !(failedFrom_ <= ticket && ticket <= failedTo_);
}

uint64_t DurableWriter::Syncs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return syncs_;
}

bool DurableWriter::write(Batch& batch, bool rethrow) {
  bool ok = true;
  uint64_t syncs = 0;
  std::vector<std::filesystem::path> folders;
  for (Job& job : batch.jobs) {
    try {
      if (job.append) {
        appendTo(job.path, job.bytes, job.sync, syncs);
        continue;
      }
      if (job.remove) {
        std::error_code ec;
        // A file that is not there gives no error, so removing it counts as success.
        std::filesystem::remove(job.path, ec);
        if (ec) throw std::filesystem::filesystem_error("delete", job.path, ec);
        const std::filesystem::path folder = job.path.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        continue;
      }
      std::filesystem::path temp = job.temp;
      if (temp.empty()) {
        temp = job.path;
        temp += ".tmp";
      }
      ++syncs;
      files::writeAndSync(temp, reinterpret_cast<const uint8_t*>(job.bytes.data()), job.bytes.size(), job.mode);
      try {
        std::error_code ec;
        if (!job.backup.empty() && std::filesystem::is_regular_file(job.path, ec)) {
          // The old content stays as the backup; the rename below is
          // atomic, so the path is never empty.
          std::filesystem::path backupTemp = job.backup;
          backupTemp += ".new." + std::to_string(job.ticket);
          std::filesystem::remove(backupTemp, ec);
          // A hard link gives the old content a second name without copying it, and that name
          // keeps it when the path is replaced. Where linking fails, the content is copied.
          if (::link(job.path.c_str(), backupTemp.c_str()) != 0) {
            std::filesystem::copy_file(job.path, backupTemp, std::filesystem::copy_options::overwrite_existing);
          }
          // The backup is prepared under a name of its own and renamed into place, so an earlier
          // backup stays whole until then.
          std::filesystem::rename(backupTemp, job.backup);
        }
        std::filesystem::rename(temp, job.path);
      } catch (...) {
        // The temporary file is removed before the error goes to the outer handler, which logs it
        // or throws it on.
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        throw;
      }
      const std::filesystem::path folder = job.path.parent_path();
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    } catch (const std::exception& e) {
      if (rethrow) {
        // Throwing skips the count at the end, so the syncs made so far are added here.
        std::lock_guard<std::mutex> lock(mutex_);
        syncs_ += syncs;
        throw;
      }
      logging::error("could not write " + job.path.string() + ": " + e.what());
      // The remaining jobs are still tried; one bad file does not hold up the others.
      ok = false;
    }
  }
  // Renames and removals are made lasting by syncing their folder, once after all jobs: three
  // replacements in one folder count as four syncs.
  for (const auto& folder : folders) {
    files::syncDirectory(folder);
    ++syncs;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  syncs_ += syncs;
  return ok;
}

void DurableWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    // stopping_ alone does not end the loop; queued batches are written first. running_ is cleared
    // under the same lock that saw the queue empty, so no write can slip in between and be left
    // behind.
    if (queue_.empty()) {
      // Stopped with nothing left: what comes next is written by its caller.
      running_ = false;
      return;
    }
    Batch batch = std::move(queue_.front());
    queue_.pop_front();
    if (queue_.empty()) open_ = false;
    // Set before the lock is released, so Pending() finds a batch either in the queue or here. It
    // points at a local, so it must be cleared before this pass ends.
    writing_ = &batch;
    lock.unlock();
    const Ticket first = batch.first;
    Ticket last = first;
    for (const Job& job : batch.jobs) last = std::max(last, job.ticket);
    const bool ok = write(batch, false);
    lock.lock();
    if (!ok) {
      failedFrom_ = first;
      failedTo_ = last;
    }
    // Moved forward on failure too; the failed range is set first under the same lock, so a woken
    // Wait() sees both.
    done_ = std::max(done_, last);
    writing_ = nullptr;
    finished_.notify_all();
  }
}

}  // namespace lumi
