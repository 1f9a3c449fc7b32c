/*
 * A worker thread reads the stream into fixed-size pieces ahead of the scanner, and the scanner
 * takes bytes from them by copying (Fill) or by borrowing (Lend). The kPieces buffers move from
 * spare_ to the worker, then to ready_, then to current_, and for a lent piece on to retired_,
 * before returning to spare_. One mutex and one condition variable guard the hand-over in both
 * directions.
 */
#include "xlsxreader/ReadAheadSource.h"

#include "xlsxreader/ZipArchive.h"

#include <algorithm>
#include <cstring>

namespace xlsx
{

ReadAheadSource::ReadAheadSource(std::shared_ptr<io::IReadFile> stream) : stream_(std::move(stream))
{
    for (std::size_t i = 0; i < kPieces; ++i)
        spare_.push_back(std::make_unique_for_overwrite<char[]>(kLendRoom + kPieceBytes));
    // The thread starts last, after spare_ is filled, because Produce waits on spare_ straight
    // away.
    thread_ = std::thread(&ReadAheadSource::Produce, this);
}

ReadAheadSource::~ReadAheadSource()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that Produce's wait predicate cannot miss it between its check and
        // its sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    // Join waits out a ReadPiece already in progress before the members it uses are destroyed.
    thread_.join();
}

bool ReadAheadSource::ReadPiece(Piece& piece)
{
    piece.size = 0;
    while (piece.size < kPieceBytes)
    {
        // Short reads are repeated until the piece is full, so only the stream's last piece is
        // shorter than kPieceBytes.
        const int got = stream_->Read(piece.Data() + piece.size, static_cast<std::uint32_t>(kPieceBytes - piece.size));
        if (got <= 0)
            return false;
        piece.size += static_cast<std::size_t>(got);
    }
    return true;
}

void ReadAheadSource::Produce()
{
    for (bool more = true; more;)
    {
        Piece piece;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !spare_.empty(); });
            if (stopping_)
                return;
            piece.buffer = std::move(spare_.back());
            spare_.pop_back();
        }
        more = ReadPiece(piece);
        // A stream that stops returning bytes before Position reaches Size is marked damaged, and
        // the consumer reports this only after the bytes already read.
        const bool damaged = !more && stream_->Position() != stream_->Size();
        {
            std::lock_guard lock(mutex_);
            if (piece.size > 0)
                ready_.push_back(std::move(piece));
            // Set in the same locked step as the last piece is queued, so a consumer that sees
            // finished_ has ready_ complete.
            finished_ = !more;
            damaged_ = damaged;
        }
        changed_.notify_all();
    }
}

void ReadAheadSource::Recycle(Piece& piece)
{
    if (piece.buffer)
        spare_.push_back(std::move(piece.buffer));
    piece.size = 0;
}

bool ReadAheadSource::NextPiece(bool keep)
{
    std::unique_lock lock(mutex_);
    Recycle(retired_);
    if (keep)
        retired_ = std::move(current_);
    else
        Recycle(current_);
    current_ = Piece{};
    used_ = 0;
    // Recycling may have refilled spare_, which wakes a producer waiting for a buffer.
    changed_.notify_all();
    changed_.wait(lock, [&] { return !ready_.empty() || finished_; });
    if (ready_.empty())
        return false;
    current_ = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

std::int64_t ReadAheadSource::Fill(char* to, std::size_t capacity)
{
    // The scanner copied what it keeps into its own buffer before asking: nothing lent is
    // still in use.
    if (used_ == current_.size && !NextPiece(false))
        return damaged_ ? -1 : 0;
    // The copy is limited both by the caller's capacity and by what is left of the piece.
    const std::size_t n = std::min(capacity, current_.size - used_);
    std::memcpy(to, current_.Data() + used_, n);
    used_ += n;
    return static_cast<std::int64_t>(n);
}

XmlSource::Lent ReadAheadSource::Lend(Block& block)
{
    if (used_ == current_.size && !NextPiece(true))
        return damaged_ ? Lent::Damaged : Lent::End;
    // The rest of the piece; what was copied out of it before is room too.
    block.data = current_.Data() + used_;
    block.size = current_.size - used_;
    // The whole rest is lent at once, so the next Lend always fetches a new piece and retires this
    // one.
    used_ = current_.size;
    return Lent::Block;
}

} // namespace xlsx
