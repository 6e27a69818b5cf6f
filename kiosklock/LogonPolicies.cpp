#include "kiosklock/LogonPolicies.h"

#include "common/win/UniqueHandle.h"

#include <windows.h>

#include <string>

namespace kiosklock::logon {
namespace {

struct Policy {
    const wchar_t* key;
    const wchar_t* value;
    // The value's name in the record of previous values.
    const wchar_t* recordName;
};

constexpr wchar_t kSystemPolicies[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr wchar_t kExplorerPolicies[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr Policy kPolicies[] = {
    {kSystemPolicies, L"DisableTaskMgr", L"System.DisableTaskMgr"},
    {kSystemPolicies, L"DisableLockWorkstation", L"System.DisableLockWorkstation"},
    {kSystemPolicies, L"DisableChangePassword", L"System.DisableChangePassword"},
    {kExplorerPolicies, L"NoLogoff", L"Explorer.NoLogoff"},
};
// Holds each policy's previous value: a DWORD, or an empty REG_NONE for a
// value that was absent.
constexpr wchar_t kRecordKey[] = L"Software\\lyr\\KioskLock\\LogonPolicies";

lyr::win::UniqueHkey openKey(const wchar_t* path, bool create) {
    lyr::win::UniqueHkey key;
    if (create) {
        RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        key.put(), nullptr);
    } else {
        RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ | KEY_WRITE, key.put());
    }
    return key;
}

// The value's DWORD, or nothing when absent or of another type.
bool readDword(HKEY key, const wchar_t* name, DWORD& out) {
    DWORD type = 0;
    DWORD size = sizeof out;
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&out), &size) ==
               ERROR_SUCCESS &&
           type == REG_DWORD;
}

bool writeDword(HKEY key, const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

// Puts one policy back as the record says; true when done.
bool restorePolicy(HKEY record, const Policy& policy) {
    DWORD previous = 0;
    const bool hadValue = readDword(record, policy.recordName, previous);
    DWORD type = 0;
    if (!hadValue && RegQueryValueExW(record, policy.recordName, nullptr, &type, nullptr,
                                      nullptr) != ERROR_SUCCESS)
        return true; // never changed
    lyr::win::UniqueHkey key = openKey(policy.key, false);
    if (!key)
        return !hadValue;
    if (hadValue)
        return writeDword(key.get(), policy.value, previous);
    const LONG result = RegDeleteValueW(key.get(), policy.value);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool restoreFromRecord() {
    lyr::win::UniqueHkey record = openKey(kRecordKey, false);
    if (!record)
        return true;
    bool ok = true;
    for (const Policy& policy : kPolicies)
        ok = restorePolicy(record.get(), policy) && ok;
    record.reset();
    if (!ok)
        return false;
    const LONG result = RegDeleteKeyW(HKEY_CURRENT_USER, kRecordKey);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool recordAndSet(HKEY record, const Policy& policy) {
    lyr::win::UniqueHkey key = openKey(policy.key, true);
    if (!key)
        return false;
    DWORD previous = 0;
    const bool recorded =
        readDword(key.get(), policy.value, previous)
            ? writeDword(record, policy.recordName, previous)
            : RegSetValueExW(record, policy.recordName, 0, REG_NONE, nullptr, 0) == ERROR_SUCCESS;
    return recorded && writeDword(key.get(), policy.value, 1);
}

} // namespace

bool installed() {
    return static_cast<bool>(openKey(kRecordKey, false));
}

int install() {
    if (installed())
        return 1;
    lyr::win::UniqueHkey record = openKey(kRecordKey, true);
    if (!record)
        return 0;
    for (const Policy& policy : kPolicies) {
        if (!recordAndSet(record.get(), policy)) {
            record.reset();
            restoreFromRecord();
            return 0;
        }
    }
    return 1;
}

int uninstall() {
    return restoreFromRecord() ? 1 : 0;
}

} // namespace kiosklock::logon
