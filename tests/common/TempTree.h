// A scratch folder under the temporary path for tests that touch files,
// removed again with plain file calls (not the code under test).
#pragma once

#include <windows.h>

#include <string>

namespace lyr::test {

// Empties a folder depth-first, then removes the folder itself. No call's failure is checked, so a
// missing folder just leaves nothing to do.
inline void removeTreePlain(const std::wstring& dir) {
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Skipping . and .. keeps the recursion from entering the folder itself or its parent.
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = dir + L"\\" + name;
            // Clearing the attributes first lets read-only entries be deleted.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTreePlain(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    // A folder can be removed only once it is empty, so this comes after its contents.
    RemoveDirectoryW(dir.c_str());
}

class TempTree {
  public:
    // The process id plus a per-process counter give each instance its own folder name. Anything
    // left under that name is removed before the folder is made afresh.
    TempTree() {
        static int counter = 0;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"lyr-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++counter);
        removeTreePlain(root_);
        CreateDirectoryW(root_.c_str(), nullptr);
    }
    // Copies are refused, since each copy's destructor would delete the same folder.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    ~TempTree() { removeTreePlain(root_); }

    const std::wstring& root() const { return root_; }
    // relative may name subfolders, but CreateDirectoryW makes one level at a time, so parents
    // must be made first.
    std::wstring path(const std::wstring& relative) const { return root_ + L"\\" + relative; }

    void dir(const std::wstring& relative) const {
        CreateDirectoryW(path(relative).c_str(), nullptr);
    }
    // CREATE_ALWAYS replaces an existing file. The content defaults to a single x.
    void file(const std::wstring& relative, const std::string& content = "x") const {
        HANDLE h = CreateFileW(path(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(h, content.data(), DWORD(content.size()), &written, nullptr);
        CloseHandle(h);
    }
    // True for files and folders alike.
    bool exists(const std::wstring& relative) const {
        return GetFileAttributesW(path(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

  private:
    std::wstring root_;
};

} // namespace lyr::test
