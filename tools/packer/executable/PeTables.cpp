/*
 * Lists the DLLs a PE file imports and delay-loads and the names it exports. readPeTables builds
 * an Image, whose readHeaders must run first: it stores data directories 0 through 13 and the
 * section table. Later reads turn RVAs into file offsets through those sections. dllNames walks
 * import or delay-import descriptors until one has a zero name field, and exportNames reads the
 * export name pointer table. If any of the three tables fails to read, the whole result is
 * nothing.
 */
#include "tools/packer/executable/PeTables.h"

namespace lyr::pack::exe {
namespace {

using bytes::ByteSpan;
using bytes::fits;
using bytes::le16;
using bytes::le32;

constexpr std::uint32_t kPeSignature = 0x00004550; // "PE\0\0"
constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::uint32_t kExportEntry = 0;
constexpr std::uint32_t kImportEntry = 1;
constexpr std::uint32_t kDelayImportEntry = 13;
constexpr std::uint64_t kSectionSize = 40;
constexpr std::uint64_t kImportDescriptorSize = 20;
constexpr std::uint64_t kDelayDescriptorSize = 32;
// No table of a real file comes near these; they bound what damage can cost.
constexpr std::size_t kMaxEntries = 65536;
constexpr std::size_t kMaxName = 4096;

// Taken from a 40-byte section header: virtual size at 8, address at 12, raw size at 16, raw
// offset at 20.
struct Section {
    std::uint32_t address = 0;
    std::uint32_t virtualSize = 0;
    std::uint32_t rawSize = 0;
    std::uint32_t rawOffset = 0;
};

struct Directory {
    std::uint32_t address = 0;
    std::uint32_t size = 0;
};

class Image {
  public:
    explicit Image(ByteSpan file) : file_(file) {}

    // Fills every field the lookups below use. On failure the object is left partly filled and
    // must not be queried.
    bool readHeaders() {
        if (le16(file_, 0) != 0x5A4D) // "MZ"
            return false;
        const auto peAt = le32(file_, 0x3C);
        if (!peAt || le32(file_, *peAt) != kPeSignature)
            return false;
        // The section count is at COFF header offset 2 (PE + 6). The optional header's size is at
        // PE + 20.
        const auto sectionCount = le16(file_, *peAt + 6);
        const auto optionalSize = le16(file_, *peAt + 20);
        const std::uint64_t optional = std::uint64_t{*peAt} + 24;
        const auto magic = le16(file_, optional);
        if (!sectionCount || !optionalSize || !magic ||
            (*magic != kMagicPe32 && *magic != kMagicPe32Plus))
            return false;
        pe32Plus_ = *magic == kMagicPe32Plus;
        // ImageBase is at optional + 24 in PE32+, where this reads the low half of the 64-bit
        // little-endian field. In PE32 it is at optional + 28, after BaseOfData.
        const auto imageBase = pe32Plus_ ? le32(file_, optional + 24) : le32(file_, optional + 28);
        if (!imageBase)
            return false;
        imageBase_ = *imageBase; // old-style delay tables exist in 32-bit files only
        const std::uint64_t countAt = optional + (pe32Plus_ ? 108 : 92);
        const auto count = le32(file_, countAt);
        if (!count)
            return false;
        // Keeps only entries 0 through 13, the only ones read. It stops at the directory count or
        // at the end of the optional header; entries not stored read as empty through directory().
        for (std::uint32_t i = 0; i < *count && i <= kDelayImportEntry; ++i) {
            const std::uint64_t at = countAt + 4 + 8 * std::uint64_t{i};
            if (at + 8 > optional + *optionalSize)
                break;
            const auto address = le32(file_, at);
            const auto size = le32(file_, at + 4);
            if (!address || !size)
                return false;
            directories_.push_back({*address, *size});
        }
        const std::uint64_t table = optional + *optionalSize;
        for (std::uint16_t i = 0; i < *sectionCount; ++i) {
            const std::uint64_t at = table + kSectionSize * i;
            const auto virtualSize = le32(file_, at + 8);
            const auto address = le32(file_, at + 12);
            const auto rawSize = le32(file_, at + 16);
            const auto rawOffset = le32(file_, at + 20);
            if (!virtualSize || !address || !rawSize || !rawOffset)
                return false;
            sections_.push_back({*address, *virtualSize, *rawSize, *rawOffset});
        }
        return true;
    }

    bool pe32Plus() const { return pe32Plus_; }
    std::uint32_t imageBase() const { return imageBase_; }

    // An unstored entry gives address 0, and dllNames and exportNames treat that as an empty
    // table.
    Directory directory(std::uint32_t entry) const {
        return entry < directories_.size() ? directories_[entry] : Directory{};
    }

    // The file offset of the `size` bytes at `rva`, when a section's file
    // data holds them all.
    std::optional<std::uint64_t> offsetOf(std::uint32_t rva, std::uint64_t size) const {
        // The first section whose raw data holds the whole range wins. virtualSize is not
        // consulted, so bytes past rawSize are not found. Example: address 0x1000, rawOffset
        // 0x400, rawSize 0x200; rva 0x1010 with size 4 gives offset 0x410.
        for (const Section& s : sections_) {
            if (rva < s.address)
                continue;
            const std::uint64_t into = rva - s.address;
            if (into + size > s.rawSize)
                continue;
            const std::uint64_t offset = std::uint64_t{s.rawOffset} + into;
            if (fits(file_, offset, size))
                return offset;
        }
        return std::nullopt;
    }

    std::optional<std::uint32_t> u32At(std::uint32_t rva) const {
        const auto offset = offsetOf(rva, 4);
        return offset ? le32(file_, *offset) : std::nullopt;
    }

    std::optional<std::string> nameAt(std::uint32_t rva) const {
        const auto offset = offsetOf(rva, 1);
        if (!offset)
            return std::nullopt;
        std::string name;
        // A name counts only if it ends in a zero byte inside the file within kMaxName characters;
        // otherwise the result is nothing.
        for (std::uint64_t at = *offset; at < file_.size() && name.size() < kMaxName; ++at) {
            if (file_[at] == 0)
                return name;
            name.push_back(static_cast<char>(file_[at]));
        }
        return std::nullopt;
    }

  private:
    ByteSpan file_;
    bool pe32Plus_ = false;
    std::uint32_t imageBase_ = 0;
    std::vector<Directory> directories_;
    std::vector<Section> sections_;
};

// Descriptors of `size` bytes from the directory's start until one whose
// name field (at `nameField`) is zero; the name's address goes through
// `toRva`.
template <typename ToRva>
std::optional<std::vector<std::string>> dllNames(const Image& image, Directory directory,
                                                 std::uint64_t size, std::uint32_t nameField,
                                                 ToRva toRva) {
    std::vector<std::string> names;
    if (directory.address == 0)
        return names;
    // Descriptor i is read at address + size * i. If kMaxEntries descriptors pass without a zero
    // name field, the result is nothing.
    for (std::size_t i = 0; i < kMaxEntries; ++i) {
        const std::uint32_t at = directory.address + static_cast<std::uint32_t>(size * i);
        const auto field = image.u32At(at + nameField);
        // The descriptor's first u32 is passed as attributes. The import-table lambda ignores it.
        const auto attributes = image.u32At(at);
        if (!field || !attributes)
            return std::nullopt;
        if (*field == 0)
            return names;
        const auto rva = toRva(*attributes, *field);
        const auto name = rva ? image.nameAt(*rva) : std::nullopt;
        if (!name)
            return std::nullopt;
        names.push_back(*name);
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> exportNames(const Image& image, Directory directory) {
    std::vector<std::string> names;
    if (directory.address == 0)
        return names;
    // In the export directory, the number of name pointers is at +24 and the RVA of the name
    // pointer table is at +32. Each pointer is 4 bytes.
    const auto count = image.u32At(directory.address + 24);
    const auto table = image.u32At(directory.address + 32);
    if (!count || !table || *count > kMaxEntries)
        return std::nullopt;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto rva = image.u32At(*table + 4 * i);
        const auto name = rva ? image.nameAt(*rva) : std::nullopt;
        if (!name)
            return std::nullopt;
        names.push_back(*name);
    }
    return names;
}

} // namespace

std::optional<PeTables> readPeTables(ByteSpan file) {
    Image image(file);
    if (!image.readHeaders())
        return std::nullopt;
    PeTables tables;
    tables.pe32Plus = image.pe32Plus();
    // Import descriptors are 20 bytes, with the DLL name's RVA at +12.
    auto imports = dllNames(image, image.directory(kImportEntry), kImportDescriptorSize, 12,
                            [](std::uint32_t, std::uint32_t name) { return std::optional(name); });
    // A delay descriptor without the "addresses are RVAs" attribute holds
    // virtual addresses (the first compilers' layout).
    const std::uint32_t base = image.imageBase();
    // Delay descriptors are 32 bytes, with attributes at 0 and the name at +4.
    auto delayImports =
        dllNames(image, image.directory(kDelayImportEntry), kDelayDescriptorSize, 4,
                 [base](std::uint32_t attributes, std::uint32_t name) {
                     if (attributes & 1)
                         return std::optional(name);
                     // Example: base 0x400000 and name 0x403000 give RVA 0x3000. An address below
                     // the base gives nothing, which fails the whole read.
                     return name >= base ? std::optional(name - base) : std::nullopt;
                 });
    auto exports = exportNames(image, image.directory(kExportEntry));
    // A failure in any one table discards all three, even when the others were read.
    if (!imports || !delayImports || !exports)
        return std::nullopt;
    tables.imports = std::move(*imports);
    tables.delayImports = std::move(*delayImports);
    tables.exports = std::move(*exports);
    return tables;
}

} // namespace lyr::pack::exe
