// Where the bytes of stored blocks live. A block names a stretch of a store
// and reads it when its content is asked for, so a payload's movies and
// library files stay in the payload file instead of in the process's memory.
#pragma once

#include "payload/StoredBytes.h"
#include "payload/WholeFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>

namespace lyr::payload {

class BlockStore {
  public:
    virtual ~BlockStore() = default;
    // Copies up to `out.size()` bytes from `offset`; the number copied, fewer
    // only at the end of the data or on a read error.
    virtual std::size_t readSome(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
    // Copies exactly `out.size()` bytes; false when they cannot all be read.
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const {
        return readSome(offset, out) == out.size();
    }
};

// Bytes held in memory: blocks made at run time, and payloads read from memory.
class MemoryStore final : public BlockStore {
  public:
    explicit MemoryStore(StoredBytes bytes) : bytes_(std::move(bytes)) {}
    std::size_t readSome(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    std::span<const std::uint8_t> bytes() const { return bytes_; }

  private:
    StoredBytes bytes_;
};

// A file kept open for as long as a block refers to it and read at offsets.
// Reads from several threads take turns.
class FileStore final : public BlockStore {
  public:
    // Nothing when the file cannot be opened or its size read.
    static std::shared_ptr<FileStore> open(const std::filesystem::path& path);
    std::size_t readSome(std::uint64_t offset, std::span<std::uint8_t> out) const override;
    // The size when the file was opened; blocks are checked against it.
    std::uint64_t size() const { return size_; }

    FileStore(FilePtr file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

  private:
    mutable std::mutex mutex_;
    FilePtr file_;
    std::uint64_t size_;
};

// A file named by its path and opened for each read, so that a project of
// thousands of files does not hold thousands of them open while it is packed.
class PathStore final : public BlockStore {
  public:
    explicit PathStore(std::filesystem::path path) : path_(std::move(path)) {}
    std::size_t readSome(std::uint64_t offset, std::span<std::uint8_t> out) const override;

  private:
    std::filesystem::path path_;
};

} // namespace lyr::payload
