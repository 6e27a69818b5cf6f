/*
 * Implements reads for the three stores, each copying into the caller's span and returning the
 * count, or 0 when nothing could be read. Memory copies from its bytes, an open file is seeked and
 * read under a lock, and a path is reopened for every read.
 */
#include "payload/BlockStore.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace lyr::payload {
namespace {

std::size_t readAt(std::FILE* file, std::uint64_t offset, std::span<std::uint8_t> out) {
    if (out.empty() || !seekFile(file, offset)) {
        return 0;
    }
    return std::fread(out.data(), 1, out.size(), file);
}

} // namespace

std::size_t MemoryStore::readSome(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset >= bytes_.size()) {
        return 0;
    }
    // Clamped to the bytes left: with 10 bytes held, offset 8 and a 5-byte span copy 2.
    const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - offset);
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
}

std::shared_ptr<FileStore> FileStore::open(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return nullptr;
    }
    FilePtr file = openFile(path, "rb");
    const auto size = std::filesystem::file_size(path, ec);
    if (!file || ec) {
        return nullptr;
    }
    // Reads here are either small or large and go to the caller's memory;
    // the C library's buffer would only add a copy.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    return std::make_shared<FileStore>(std::move(file), size);
}

std::size_t FileStore::readSome(std::uint64_t offset, std::span<std::uint8_t> out) const {
    // The seek and the read share the FILE's position, so concurrent readers must not interleave
    // them.
    const std::lock_guard lock(mutex_);
    return readAt(file_.get(), offset, out);
}

std::size_t PathStore::readSome(std::uint64_t offset, std::span<std::uint8_t> out) const {
    const FilePtr file = openFile(path_, "rb");
    return file ? readAt(file.get(), offset, out) : 0;
}

} // namespace lyr::payload
