#include "engine/file_buffer.hpp"

#include <limits>

namespace verodyne::engine {

namespace {
bool fits_size_t(std::uint64_t length) noexcept
{
    return length < std::numeric_limits<std::size_t>::max() - 1;
}
} // namespace

bool FileBuffer::allot(std::uint64_t length) noexcept
{
    release();
    if (!fits_size_t(length))
        return false;
    auto* p = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (p == nullptr)
        return false;
    bytes_.reset(p);
    capacity_ = length;
    set_length(0);
    return true;
}

bool FileBuffer::reserve(std::uint64_t length) noexcept
{
    if (length <= capacity_ && bytes_)
        return true;
    if (!fits_size_t(length))
        return false;
    void* p = std::realloc(bytes_.get(), static_cast<std::size_t>(length) + 1);
    if (p == nullptr)
        return false;
    (void)bytes_.release();
    bytes_.reset(static_cast<unsigned char*>(p));
    capacity_ = length;
    return true;
}

void FileBuffer::set_length(std::uint64_t length) noexcept
{
    length_ = length;
    bytes_.get()[length] = 0x0A;
}

void FileBuffer::release() noexcept
{
    bytes_.reset();
    length_ = 0;
    capacity_ = 0;
}

} // namespace verodyne::engine
