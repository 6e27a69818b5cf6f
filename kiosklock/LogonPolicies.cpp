/*
 * Turns on four user policies (task manager, workstation lock, password change and log-off
 * restrictions) by writing DWORD 1 under HKEY_CURRENT_USER, and puts them back later. install
 * first copies each value's previous type and bytes, or an absence marker, into a record key, then
 * writes the 1. uninstall writes back or deletes each value from that record and deletes the
 * record key only when every policy was put back. The record key's existence is the installed
 * state, so a second install cannot overwrite the record with the library's own 1s.
 */
#include "kiosklock/LogonPolicies.h"

#include "common/win/UniqueHandle.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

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
// Holds each policy's previous value under its record name, as it was (its
// type and bytes); a value that was absent is recorded as the empty REG_NONE
// marker under the record name + kAbsentSuffix instead.
constexpr wchar_t kRecordKey[] = L"Software\\lyr\\KioskLock\\LogonPolicies";
constexpr wchar_t kAbsentSuffix[] = L".absent";

// Both paths ask for read and write access; on failure the handle stays empty, which callers test
// as false.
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

struct StoredValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// The value as stored, whatever its type; nothing when absent or unreadable.
std::optional<StoredValue> readValue(HKEY key, const wchar_t* name) {
    StoredValue value;
    DWORD size = 0;
    // The first call passes no buffer and only measures; ERROR_MORE_DATA sends the loop round with
    // the new size, and any other error, an absent value included, ends it with nothing.
    LONG result = RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size);
    // Measured again when the value grew between the two reads.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        value.bytes.resize(size);
        result = RegQueryValueExW(key, name, nullptr, &value.type, value.bytes.data(), &size);
        if (result == ERROR_SUCCESS) {
            value.bytes.resize(size);
            return value;
        }
    }
    return std::nullopt;
}

bool writeValue(HKEY key, const wchar_t* name, const StoredValue& value) {
    return RegSetValueExW(key, name, 0, value.type, value.bytes.data(),
                          static_cast<DWORD>(value.bytes.size())) == ERROR_SUCCESS;
}

bool writeDword(HKEY key, const wchar_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value) == ERROR_SUCCESS;
}

// Tests for existence only: no type or data is read.
bool hasValue(HKEY key, const std::wstring& name) {
    return RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Puts one policy back as the record says; true when done.
bool restorePolicy(HKEY record, const Policy& policy) {
    const std::optional<StoredValue> previous = readValue(record, policy.recordName);
    // A policy with neither a recorded value nor an absence marker was never reached by install,
    // so there is nothing to put back.
    if (!previous && !hasValue(record, std::wstring(policy.recordName) + kAbsentSuffix))
        return true; // never changed
    lyr::win::UniqueHkey key = openKey(policy.key, false);
    // A missing policy key is fine when the value was absent before, but fails when a value must
    // be written back.
    if (!key)
        return !previous;
    if (previous)
        return writeValue(key.get(), policy.value, *previous);
    const LONG result = RegDeleteValueW(key.get(), policy.value);
    // The value was absent before install; a value already gone counts as put back.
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
    // The record is kept when anything failed, so a later uninstall can try again.
    if (!ok)
        return false;
    const LONG result = RegDeleteKeyW(HKEY_CURRENT_USER, kRecordKey);
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool recordAndSet(HKEY record, const Policy& policy) {
    lyr::win::UniqueHkey key = openKey(policy.key, true);
    if (!key)
        return false;
    const std::optional<StoredValue> previous = readValue(key.get(), policy.value);
    const std::wstring absentName = std::wstring(policy.recordName) + kAbsentSuffix;
    // The previous value is recorded before the 1 is written, so a failure at any point leaves
    // enough in the record for the rollback.
    const bool recorded = previous ? writeValue(record, policy.recordName, *previous)
                                   : RegSetValueExW(record, absentName.c_str(), 0, REG_NONE,
                                                    nullptr, 0) == ERROR_SUCCESS;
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
        // The rollback reopens the record, so this handle is closed first; policies not reached
        // yet have no record entry and are skipped.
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
