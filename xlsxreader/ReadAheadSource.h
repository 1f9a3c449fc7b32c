#pragma once

// A part's bytes for the scanner, read on a thread of its own a few pieces ahead of it: a large
// deflated member is inflated while the part before is still being scanned, so the two overlap
// instead of adding up.

#include "xlsxreader/XmlScanner.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace io
{
class IReadFile;
}

namespace xlsx
{
class ReadAheadSource final : public XmlSource
{
public:
    // Reads `stream` from its position to its end. Only the thread reads the stream from here on.
    explicit ReadAheadSource(std::shared_ptr<io::IReadFile> stream);
    ~ReadAheadSource() override; // stops the thread and waits for it
    ReadAheadSource(const ReadAheadSource&) = delete;
    ReadAheadSource& operator=(const ReadAheadSource&) = delete;

    std::int64_t Fill(char* to, std::size_t capacity) override;
    Lent Lend(Block& block) override;

private:
    static constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
    static constexpr std::size_t kPieces = 4;
    // A piece's bytes start kLendRoom into its buffer.
    struct Piece
    {
        std::unique_ptr<char[]> buffer;
        std::size_t size = 0;
        char* Data() const { return buffer.get() + kLendRoom; }
    };

    void Produce();
    // Reads one piece to its end or the stream's; false when the stream ended there.
    bool ReadPiece(Piece& piece);
    // Gives a used piece back to the thread.
    void Recycle(Piece& piece);
    // Makes current_ a piece with bytes left (the one before becomes retired_ when `keep`,
    // else it is recycled): false at the end.
    bool NextPiece(bool keep);

    std::shared_ptr<io::IReadFile> stream_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Piece> ready_;                      // read, not handed out yet
    std::vector<std::unique_ptr<char[]>> spare_;   // handed out and used up
    bool finished_ = false;                        // the stream has been read to its end
    bool damaged_ = false;                         // it ended before its size
    bool stopping_ = false;
    Piece current_;                                // being handed out, from used_
    std::size_t used_ = 0;
    Piece retired_; // lent before current_: the scanner may still copy from it
    std::thread thread_;
};
} // namespace xlsx
