// The resource backend where the packer runs on Windows: the system's own
// resource reader (the file loaded as an image resource) and updater
// (BeginUpdateResource, which rewrites the resource section in place).
#include "tools/packer/executable/ResourceStore.h"

#include "common/win/UniqueHandle.h"

#include <windows.h>

namespace lyr::pack::exe {
namespace {

using bytes::Bytes;

struct Listing {
    std::uint16_t type;
    std::vector<ResourceId>* ids;
};

BOOL CALLBACK addLanguage(HMODULE, LPCWSTR, LPCWSTR name, WORD language, LONG_PTR param) {
    auto* listing = reinterpret_cast<Listing*>(param);
    listing->ids->push_back(ResourceId{
        listing->type, static_cast<std::uint16_t>(reinterpret_cast<ULONG_PTR>(name)), language});
    return TRUE;
}

BOOL CALLBACK addName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    if (IS_INTRESOURCE(name)) {
        EnumResourceLanguagesW(module, type, name, addLanguage, param);
    }
    return TRUE;
}

std::string keyPart(LPCWSTR id) {
    if (IS_INTRESOURCE(id)) {
        return resourceKeyPart(static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(id)),
                               nullptr);
    }
    const std::u16string name(reinterpret_cast<const char16_t*>(id));
    return resourceKeyPart(0, &name);
}

struct Everything {
    std::vector<std::pair<std::string, Bytes>>* all;
};

BOOL CALLBACK everyLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language,
                            LONG_PTR param) {
    auto* everything = reinterpret_cast<Everything*>(param);
    HRSRC found = FindResourceExW(module, type, name, language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* data = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
    if (data != nullptr) {
        everything->all->emplace_back(keyPart(type) + "/" + keyPart(name) + "/" +
                                          resourceKeyPart(language, nullptr),
                                      Bytes(data, data + SizeofResource(module, found)));
    }
    return TRUE;
}

BOOL CALLBACK everyName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
    EnumResourceLanguagesW(module, type, name, everyLanguage, param);
    return TRUE;
}

BOOL CALLBACK everyType(HMODULE module, LPWSTR type, LONG_PTR param) {
    EnumResourceNamesW(module, type, everyName, param);
    return TRUE;
}

class SystemSource final : public ResourceSource {
  public:
    explicit SystemSource(win::UniqueHmodule module) : module_(std::move(module)) {}

    std::vector<ResourceId> list(std::uint16_t type) const override {
        std::vector<ResourceId> ids;
        Listing listing{type, &ids};
        EnumResourceNamesW(module_.get(), MAKEINTRESOURCEW(type), addName,
                           reinterpret_cast<LONG_PTR>(&listing));
        return ids;
    }

    std::optional<Bytes> read(const ResourceId& id) const override {
        HRSRC found = FindResourceExW(module_.get(), MAKEINTRESOURCEW(id.type),
                                      MAKEINTRESOURCEW(id.name), id.language);
        HGLOBAL loaded = found ? LoadResource(module_.get(), found) : nullptr;
        const auto* data =
            loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
        if (data == nullptr) {
            return std::nullopt;
        }
        return Bytes(data, data + SizeofResource(module_.get(), found));
    }

    std::vector<std::pair<std::string, Bytes>> everything() const override {
        std::vector<std::pair<std::string, Bytes>> all;
        Everything param{&all};
        EnumResourceTypesW(module_.get(), everyType, reinterpret_cast<LONG_PTR>(&param));
        return all;
    }

  private:
    win::UniqueHmodule module_;
};

bool isExecutable(const std::filesystem::path& exe) {
    const win::UniqueFile file(CreateFileW(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
    char magic[2] = {};
    DWORD read = 0;
    return file.valid() && ReadFile(file.get(), magic, 2, &read, nullptr) && read == 2 &&
           magic[0] == 'M' && magic[1] == 'Z';
}

} // namespace

// The loader maps the image's sections only; whatever follows is not read.
std::unique_ptr<ResourceSource> openResources(const std::filesystem::path& exe, std::uint64_t) {
    if (!isExecutable(exe)) {
        return nullptr;
    }
    win::UniqueHmodule module(LoadLibraryExW(
        exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module.valid()) {
        return nullptr;
    }
    return std::make_unique<SystemSource>(std::move(module));
}

bool applyResourceEdits(const std::filesystem::path& exe, const ResourceEdits& edits,
                        FieldError& error) {
    // The update handle has no owner type: EndUpdateResource both commits
    // and frees it, and every path below ends with exactly one call.
    HANDLE update = BeginUpdateResourceW(exe.c_str(), FALSE);
    if (update == nullptr) {
        error = FieldError{"--runtime", std::nullopt,
                           "is not a Windows executable whose resources can be updated (error " +
                               std::to_string(GetLastError()) + ")"};
        return false;
    }
    bool ok = true;
    for (const ResourceId& id : edits.remove) {
        ok = ok && UpdateResourceW(update, MAKEINTRESOURCEW(id.type), MAKEINTRESOURCEW(id.name),
                                   id.language, nullptr, 0);
    }
    for (const auto& [id, content] : edits.put) {
        ok = ok && UpdateResourceW(update, MAKEINTRESOURCEW(id.type), MAKEINTRESOURCEW(id.name),
                                   id.language, const_cast<std::uint8_t*>(content.data()),
                                   static_cast<DWORD>(content.size()));
    }
    const DWORD failure = ok ? 0 : GetLastError();
    if (!EndUpdateResourceW(update, ok ? FALSE : TRUE) || !ok) {
        error = FieldError{"--output", std::nullopt,
                           "its resources could not be updated (error " +
                               std::to_string(ok ? GetLastError() : failure) + ")"};
        return false;
    }
    return true;
}

} // namespace lyr::pack::exe
