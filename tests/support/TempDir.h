// A fresh scratch folder under the temporary directory for tests that touch
// files, removed with everything in it (read-only files too) at the end.
// Made and removed with the standard library, never with the code under test.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace lyr::test {

class TempDir {
  public:
    TempDir() {
        static std::mt19937 names{std::random_device{}()};
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("lyr-test-" + std::to_string(names()));
            std::error_code ec;
            if (std::filesystem::create_directory(path_, ec))
                break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return path_ / relative;
    }
    // The path of an entry as text, for code that takes wide path texts.
    std::wstring pathOf(const std::filesystem::path& relative) const {
        return (path_ / relative).wstring();
    }

    void dir(const std::filesystem::path& relative) const {
        std::error_code ec;
        std::filesystem::create_directories(path_ / relative, ec);
    }
    void file(const std::filesystem::path& relative, std::string_view content = "x") const {
        std::ofstream out(path_ / relative, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    bool exists(const std::filesystem::path& relative) const {
        std::error_code ec;
        return std::filesystem::exists(path_ / relative, ec);
    }

    // Every entry below the folder, relative, sorted.
    std::vector<std::wstring> entries() const {
        std::vector<std::wstring> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            out.push_back(std::filesystem::relative(it->path(), path_).wstring());
        std::sort(out.begin(), out.end());
        return out;
    }

  private:
    std::filesystem::path path_;
};

} // namespace lyr::test
