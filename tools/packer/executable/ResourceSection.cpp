/*
 * Builds a PE resource section from flat items. Items are sorted by type, name and language, then
 * grouped into the three-level tree: a root table, one table per type and one per type and name,
 * whose entries lead to data entries. Layout is assigned in one pass (tables, data entries, name
 * strings, aligned data) and written in a second. Directory offsets are relative to the section's
 * start, while data entries hold `rva` plus the data's offset.
 */
#include "tools/packer/executable/ResourceSection.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace lyr::pack::exe {
namespace {

constexpr std::uint32_t kDirectoryHeaderSize = 16;
constexpr std::uint32_t kEntrySize = 8;
constexpr std::uint32_t kDataEntrySize = 16;
constexpr std::uint32_t kSubdirectory = 0x80000000u;
constexpr std::uint32_t kNamed = 0x80000000u;

// `to` must not be zero. Example: alignUp(13, 8) is 16.
std::uint32_t alignUp(std::uint32_t value, std::uint32_t to) {
    return (value + to - 1) / to * to;
}

void setU16(bytes::Bytes& out, std::uint32_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void setU32(bytes::Bytes& out, std::uint32_t at, std::uint32_t v) {
    setU16(out, at, static_cast<std::uint16_t>(v & 0xFFFF));
    setU16(out, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// One directory table: its entries' keys and what each leads to (another
// table, or the data entry of an item).
struct Table {
    std::vector<ResourceKey> keys;
    std::vector<std::uint32_t> targets; // table index, or item index at the last level
    std::uint32_t offset = 0;
};

} // namespace

// Named keys sort before numbered ones; names are compared by code unit and numbers by value. This
// is the order in which a resource directory lists its entries.
bool operator<(const ResourceKey& a, const ResourceKey& b) {
    const bool aNamed = !a.name.empty(), bNamed = !b.name.empty();
    if (aNamed != bNamed)
        return aNamed;
    return aNamed ? a.name < b.name : a.number < b.number;
}

bytes::Bytes writeResourceSection(std::vector<ResourceItem> items, std::uint32_t rva) {
    // Sorting puts equal types and equal names next to each other. The loop below relies on that,
    // since it compares only with the last key added.
    std::sort(items.begin(), items.end(), [](const ResourceItem& a, const ResourceItem& b) {
        return std::tie(a.type, a.name, a.language) < std::tie(b.type, b.name, b.language);
    });

    // The tables level by level: the root, one per type, one per type and
    // name; the last of these lead to the items' data entries.
    std::vector<Table> tables(1);
    std::vector<bool> leaf(1, false);
    const auto addTable = [&](Table& parent, const ResourceKey& key, bool isLeaf) {
        parent.keys.push_back(key);
        parent.targets.push_back(static_cast<std::uint32_t>(tables.size()));
        leaf.push_back(isLeaf);
        tables.emplace_back(); // may move `parent`: used last
    };
    // Example with one item: the root is at 0 (24 bytes), the type table at 24, the name table at
    // 48, the data entry at 72 and the data at 88 after alignment.
    for (std::uint32_t i = 0; i < items.size(); ++i) {
        const ResourceItem& item = items[i];
        if (tables[0].keys.empty() || !(tables[0].keys.back() == item.type))
            addTable(tables[0], item.type, false);
        const std::uint32_t typeTable = tables[0].targets.back();
        if (tables[typeTable].keys.empty() || !(tables[typeTable].keys.back() == item.name))
            addTable(tables[typeTable], item.name, true);
        Table& languages = tables[tables[typeTable].targets.back()];
        // At the language level the key's number is the language, and the target is the item's
        // index.
        languages.keys.push_back(ResourceKey{item.language, {}});
        languages.targets.push_back(i);
    }

    // Tables, data entries, names, then the data.
    std::uint32_t offset = 0;
    // Tables are placed in creation order, so the root is at offset 0.
    for (Table& table : tables) {
        table.offset = offset;
        offset += kDirectoryHeaderSize + kEntrySize * static_cast<std::uint32_t>(table.keys.size());
    }
    const std::uint32_t dataEntries = offset;
    offset += kDataEntrySize * static_cast<std::uint32_t>(items.size());
    std::map<std::u16string, std::uint32_t> names;
    for (const Table& table : tables) {
        for (const ResourceKey& key : table.keys) {
            // Each distinct name is stored once, as a u16 length followed by its UTF-16 units.
            // Keys in different tables with the same name share that offset.
            if (!key.name.empty() && names.emplace(key.name, offset).second)
                offset += 2 + 2 * static_cast<std::uint32_t>(key.name.size());
        }
    }
    std::vector<std::uint32_t> dataAt(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        offset = alignUp(offset, kResourceDataAlignment);
        dataAt[i] = offset;
        offset += static_cast<std::uint32_t>(items[i].data.size());
    }

    // The section size is rounded up as well. Padding and unwritten header fields stay zero.
    bytes::Bytes out(alignUp(offset, kResourceDataAlignment), 0);
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const Table& table = tables[t];
        const auto named = std::count_if(table.keys.begin(), table.keys.end(),
                                         [](const ResourceKey& k) { return !k.name.empty(); });
        // The first 12 bytes of each header (characteristics, time stamp, version) stay zero. The
        // named and numbered counts go at 12 and 14.
        setU16(out, table.offset + 12, static_cast<std::uint16_t>(named));
        setU16(out, table.offset + 14, static_cast<std::uint16_t>(table.keys.size() - named));
        for (std::size_t e = 0; e < table.keys.size(); ++e) {
            const ResourceKey& key = table.keys[e];
            const auto at =
                table.offset + kDirectoryHeaderSize + kEntrySize * static_cast<std::uint32_t>(e);
            // The high bit marks an offset into the names area rather than a number.
            setU32(out, at, key.name.empty() ? key.number : kNamed | names.at(key.name));
            // Leaf tables point at data entries without the high bit; other tables set it to point
            // at a subdirectory.
            setU32(out, at + 4,
                   leaf[t] ? dataEntries + kDataEntrySize * table.targets[e]
                           : kSubdirectory | tables[table.targets[e]].offset);
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::uint32_t at = dataEntries + kDataEntrySize * static_cast<std::uint32_t>(i);
        // The data entry holds an RVA, not a section offset, so `rva` must be where the section
        // will load. The entry's last u32 stays zero.
        setU32(out, at, rva + dataAt[i]);
        setU32(out, at + 4, static_cast<std::uint32_t>(items[i].data.size()));
        setU32(out, at + 8, items[i].codePage);
        std::copy(items[i].data.begin(), items[i].data.end(), out.begin() + dataAt[i]);
    }
    for (const auto& [name, at] : names) {
        setU16(out, at, static_cast<std::uint16_t>(name.size()));
        for (std::size_t c = 0; c < name.size(); ++c)
            setU16(out, at + 2 + 2 * static_cast<std::uint32_t>(c), name[c]);
    }
    return out;
}

} // namespace lyr::pack::exe
