// Whole-file helpers and the one place that opens files by (wide) path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lyr::payload {

using Bytes = std::vector<std::uint8_t>;

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// fopen with a wide path on Windows; other processes may share the file.
FilePtr openFile(const std::filesystem::path& path, const char* mode);

// Moves to a byte offset from the file's start (beyond 2 GiB too).
bool seekFile(std::FILE* file, std::uint64_t offset);

// The whole content of a file; nothing when it cannot be opened or fully read.
std::optional<Bytes> readWholeFile(const std::filesystem::path& path);

// At most `limit` bytes from the file's start (all of a shorter file).
std::optional<Bytes> readFilePrefix(const std::filesystem::path& path, std::uint64_t limit);

// Creates or truncates the file and writes every byte; true when all were written.
bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace lyr::payload
