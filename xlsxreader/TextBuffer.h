#pragma once

// A growing run of UTF-16 code units that, unlike std::u16string, hands out room to write into
// without filling it first: texts are converted straight into it.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace xlsx
{
class TextBuffer
{
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char16_t* data() const { return data_.get(); }
    char16_t* data() { return data_.get(); }
    operator std::u16string_view() const { return {data_.get(), size_}; }

    void clear() { size_ = 0; }
    void reserve(std::size_t capacity)
    {
        if (capacity > capacity_)
            Grow(capacity);
    }
    // Room for `n` more units, counted in at once: the caller writes them, or Trims.
    char16_t* Extend(std::size_t n)
    {
        if (n > capacity_ - size_)
            Grow(std::max(size_ + n, capacity_ * 2));
        char16_t* at = data_.get() + size_;
        size_ += n;
        return at;
    }
    // Keeps the first `size` units (no more than there are).
    void Trim(std::size_t size) { size_ = std::min(size, size_); }
    void push_back(char16_t unit) { *Extend(1) = unit; }
    void append(std::u16string_view text)
    {
        if (!text.empty())
            std::memcpy(Extend(text.size()), text.data(), text.size() * sizeof(char16_t));
    }

private:
    void Grow(std::size_t capacity)
    {
        auto larger = std::make_unique_for_overwrite<char16_t[]>(capacity);
        if (size_ > 0)
            std::memcpy(larger.get(), data_.get(), size_ * sizeof(char16_t));
        data_ = std::move(larger);
        capacity_ = capacity;
    }

    std::unique_ptr<char16_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
} // namespace xlsx
