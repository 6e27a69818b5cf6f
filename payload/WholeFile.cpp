/*
 * Reads and writes whole files through C stdio, with 64-bit seeks so offsets past 2 GiB work on
 * both platforms. openFile is the single place a file is opened. readFilePrefix checks that the
 * path is a regular file, measures it by seeking to its end, clamps the count to the limit,
 * rewinds, and reads everything in one fread into a fresh buffer; readWholeFile is the same call
 * with no limit. Failures in these steps come back as nullopt or false.
 */
#include "payload/WholeFile.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <string>

namespace lyr::payload {
namespace {

// Picks each platform's 64-bit seek, because plain fseek takes a long, and a long is only 32 bits
// on Windows.
bool seekTo(std::FILE* f, std::int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(f, offset, origin) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), origin) == 0;
#endif
}

std::int64_t tellPosition(std::FILE* f) {
#ifdef _WIN32
    return _ftelli64(f);
#else
    return static_cast<std::int64_t>(ftello(f));
#endif
}

} // namespace

bool seekFile(std::FILE* file, std::uint64_t offset) {
    // Offsets above INT64_MAX are refused here, so the cast to a signed offset below can never
    // turn negative.
    return offset <= static_cast<std::uint64_t>(INT64_MAX) &&
           seekTo(file, static_cast<std::int64_t>(offset), SEEK_SET);
}

FilePtr openFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
    const std::string narrow(mode);
    // Widens each char on its own, which keeps the text unchanged only for plain ASCII mode
    // strings such as "rb" or "wb+".
    const std::wstring wideMode(narrow.begin(), narrow.end());
    return FilePtr(_wfopen(path.c_str(), wideMode.c_str()));
#else
    return FilePtr(std::fopen(path.c_str(), mode));
#endif
}

std::optional<Bytes> readWholeFile(const std::filesystem::path& path) {
    // With UINT64_MAX as the limit, the min in readFilePrefix always picks the file's own size.
    return readFilePrefix(path, UINT64_MAX);
}

std::optional<Bytes> readFilePrefix(const std::filesystem::path& path, std::uint64_t limit) {
    // Folders open on some systems and report absurd sizes.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    const FilePtr file = openFile(path, "rb");
    if (!file || !seekTo(file.get(), 0, SEEK_END)) {
        return std::nullopt;
    }
    const std::int64_t size = tellPosition(file.get());
    // A failed tell gives -1, which the cast turns into a huge count; the size < 0 test on the
    // next line rejects it anyway. The wanted > SIZE_MAX test stops a 32-bit build from truncating
    // the count.
    const std::uint64_t wanted = std::min(static_cast<std::uint64_t>(size), limit);
    if (size < 0 || wanted > SIZE_MAX || !seekTo(file.get(), 0, SEEK_SET)) {
        return std::nullopt;
    }
    try {
        // A count past max_size throws length_error and an allocation that cannot be met throws
        // bad_alloc; the catch below turns both into nullopt.
        Bytes content(static_cast<std::size_t>(wanted));
        if (std::fread(content.data(), 1, content.size(), file.get()) != content.size()) {
            return std::nullopt;
        }
        return content;
    } catch (const std::exception&) { // bad_alloc, or length_error for sizes past max_size
        return std::nullopt;
    }
}

bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    FilePtr file = openFile(path, "wb+");
    if (!file) {
        return false;
    }
    // The write result is kept apart from fclose, so success needs both. release() takes the
    // handle out of FilePtr first, so it is not closed a second time.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // A write error can surface only when the buffer is flushed.
    return std::fclose(file.release()) == 0 && written;
}

} // namespace lyr::payload
