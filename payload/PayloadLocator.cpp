/*
 * Reads a payload's settings record into ProjectSettings by running the shared record description
 * (describeSettings, describeForm, describeEmbeddedFile) with a RecordReader that pulls each field
 * from a PayloadStream. Small fields are decoded at once; blocks are only measured and skipped,
 * and become StoredBlock stretches of the store the stream reads, either the opened file or one
 * copy of the bytes in memory. Reading stops at the first failure, which is reported with its
 * field path and offset, shifted by a base offset when the record sits inside a larger file.
 * Settings are built in a fresh object and moved into the caller's only on success.
 */
#include "payload/PayloadLocator.h"

#include "payload/PayloadStream.h"
#include "payload/RecordLayout.h"

#include <utility>

namespace lyr::payload {
namespace {

// The smallest stored size of a list item, for rejecting counts that cannot
// fit in what is left before any item is built.
constexpr std::uint64_t kMinItemSize = 4;
// A map entry is at least a name's four-byte count plus the four-byte number its value starts
// with.
constexpr std::uint64_t kMinPairSize = 8;

// Walks the record description reading each field from the stream. The first
// failure stops all further reading and keeps the field's path and offset.
class RecordReader {
  public:
    // Blocks become stretches of `store`, whose offsets are the stream's
    // positions.
    RecordReader(PayloadStream& stream, std::shared_ptr<const BlockStore> store,
                 BlockOffsets* blockOffsets)
        : stream_(stream), store_(std::move(store)), blockOffsets_(blockOffsets) {}

    // The stream holds the only failure flag, so once it is set every later field is skipped.
    bool ok() const { return !stream_.failed(); }
    LoadError error() const {
        // The offset and reason come from the stream's first failure and the path from the first
        // field whose read failed, so all three describe the same field.
        return LoadError{failedField_, stream_.failedAt(), stream_.failure()};
    }

    void int32(const char* name, std::int32_t& value) {
        field(name, [&] { return stream_.readInt32(value); });
    }
    void bool32(const char* name, bool& value) {
        field(name, [&] { return stream_.readBool32(value); });
    }
    void text(const char* name, std::wstring& value) {
        field(name, [&] { return stream_.readText(value); });
    }
    // Each element gets its own scope and an empty field name, so a top-level list
    // "reservedNumbers" reports its second element as "reservedNumbers[1]" with no trailing dot.
    void int32s(const char* name, std::span<std::int32_t> values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            Scope scope(*this, name, i);
            int32("", values[i]);
        }
    }
    void texts(const char* name, std::span<std::wstring> values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            Scope scope(*this, name, i);
            text("", values[i]);
        }
    }
    // The offset noted is where the block's count starts, taken before the count is read; the
    // bytes themselves are skipped, so only their extent is kept.
    void block(const char* name, StoredBlock& value, ScrambleVariant) {
        noteBlockOffset(name);
        field(name, [&] {
            BlockExtent extent;
            if (!stream_.readBlockExtent(extent)) {
                return false;
            }
            value = StoredBlock(store_, extent.offset, extent.size);
            return true;
        });
    }
    // A packed block is its stored count, then its plain size, then the stored bytes; the plain
    // size is kept as read.
    void packedBlock(const char* name, PackedBlock& value, ScrambleVariant) {
        noteBlockOffset(name);
        field(name, [&] {
            BlockExtent extent;
            std::int32_t plainSize = 0;
            if (!stream_.readPackedBlockExtent(extent, plainSize)) {
                return false;
            }
            value.setStored(StoredBlock(store_, extent.offset, extent.size), plainSize);
            return true;
        });
    }
    // readList checks the count against the bytes left before any form is built, so a damaged
    // count fails at once rather than looping.
    void forms(const char* name, std::vector<FormDefinition>& forms) {
        readList(name, kMinItemSize, [&](std::size_t i) {
            Scope scope(*this, name, i);
            FormDefinition form;
            describeForm(*this, form);
            forms.push_back(std::move(form));
        });
    }
    void fileList(const char* name, std::vector<EmbeddedFile>& files) {
        readList(name, kMinItemSize, [&](std::size_t i) {
            Scope scope(*this, name, i);
            EmbeddedFile file;
            describeEmbeddedFile(*this, file);
            files.push_back(std::move(file));
        });
    }
    // insert_or_assign makes a name stored twice keep the later file, so the map can end up
    // smaller than the count.
    void fileMap(const char* name, std::map<std::wstring, EmbeddedFile>& files) {
        readList(name, kMinPairSize, [&](std::size_t i) {
            Scope scope(*this, name, i);
            std::wstring key;
            text("name", key);
            EmbeddedFile file;
            describeEmbeddedFile(*this, file);
            files.insert_or_assign(std::move(key), std::move(file));
        });
    }
    void valueList(const char* name, std::vector<ProtectedValue>& values) {
        readList(name, kMinItemSize, [&](std::size_t i) {
            Scope scope(*this, name, i);
            ProtectedValue value;
            protectedValue(value);
            values.push_back(std::move(value));
        });
    }
    void valueMap(const char* name, std::map<std::wstring, ProtectedValue>& values) {
        readList(name, kMinPairSize, [&](std::size_t i) {
            Scope scope(*this, name, i);
            std::wstring key;
            text("name", key);
            ProtectedValue value;
            protectedValue(value);
            // A name stored twice: the later value wins.
            values.insert_or_assign(std::move(key), std::move(value));
        });
    }

  private:
    // Names a list element ("forms[2]") while its fields are read.
    class Scope {
      public:
        // The prefix length is saved so the destructor cuts back exactly what this scope added,
        // also for nested scopes such as a number list inside a form.
        Scope(RecordReader& reader, const char* name, std::size_t index)
            : reader_(reader), saved_(reader.prefix_.size()) {
            reader_.prefix_ += name;
            reader_.prefix_ += '[' + std::to_string(index) + ']';
        }
        ~Scope() { reader_.prefix_.resize(saved_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        RecordReader& reader_;
        std::size_t saved_;
    };

    // Example: prefix "forms[2]" and name "movie" give "forms[2].movie"; an empty name gives just
    // the prefix, and an empty prefix just the name.
    std::string fieldPath(const char* name) const {
        std::string path = prefix_;
        if (*name != '\0') {
            if (!path.empty()) {
                path += '.';
            }
            path += name;
        }
        return path;
    }

    // Once the stream has failed this neither reads nor overwrites the first failing path.
    template <class Read> void field(const char* name, Read read) {
        if (!ok()) {
            return;
        }
        if (!read()) {
            failedField_ = fieldPath(name);
        }
    }

    // Offsets are only noted while nothing has failed, so the map holds just the blocks reached
    // before a failure.
    void noteBlockOffset(const char* name) {
        if (blockOffsets_ != nullptr && ok()) {
            (*blockOffsets_)[fieldPath(name)] = stream_.position();
        }
    }

    // The count's own position is kept so an impossible count is reported where it is stored.
    // Example: count 1000 with 400 bytes left and a minimum item size of 4 fails, since 400 / 4 is
    // 100; a zero or negative count reads no items and passes.
    template <class ReadItem>
    void readList(const char* name, std::uint64_t minItemSize, ReadItem readItem) {
        std::int32_t count = 0;
        const std::uint64_t at = stream_.position();
        int32(name, count);
        field(name, [&] { return stream_.checkCount(count, minItemSize, at); });
        // ok() stops the loop after the item during which the stream failed.
        for (std::int32_t i = 0; i < count && ok(); ++i) {
            readItem(static_cast<std::size_t>(i));
        }
    }

    // Kind 1 holds ciphertext as stored; any other kind holds the plain text,
    // which is encrypted at once so that it exists only in encrypted form.
    void protectedValue(ProtectedValue& value) {
        std::int32_t kind = 0;
        int32("kind", kind);
        // The value's form depends on the kind, so a failed kind must stop here before either
        // branch reads.
        if (!ok()) {
            return;
        }
        if (kind == 1) {
            field("value", [&] {
                Bytes cipher;
                if (!stream_.readBlock(cipher)) {
                    return false;
                }
                value.setCiphertext(std::move(cipher));
                return true;
            });
        } else {
            field("value", [&] {
                std::wstring plain;
                if (!stream_.readText(plain)) {
                    return false;
                }
                value.setPlainText(plain);
                return true;
            });
        }
    }

    PayloadStream& stream_;
    std::shared_ptr<const BlockStore> store_;
    BlockOffsets* blockOffsets_;
    std::string prefix_;
    std::string failedField_;
};

// Stream positions are relative to the source, so baseOffset shifts the error offset, the block
// offsets and the extent into the caller's frame, while the blocks keep stream positions as their
// store offsets.
bool readRecord(ByteSource& source, std::shared_ptr<const BlockStore> store,
                ProjectSettings& settings, LoadError& error, std::uint64_t baseOffset,
                BlockOffsets* blockOffsets = nullptr, PayloadExtent* extent = nullptr) {
    PayloadStream stream(source);
    const std::uint64_t recordOffset = stream.position();
    BlockOffsets offsets;
    // Offsets go into a local map so that the caller's map changes only on success.
    RecordReader reader(stream, std::move(store), blockOffsets != nullptr ? &offsets : nullptr);
    ProjectSettings fresh;
    describeSettings(reader, fresh);
    if (!reader.ok()) {
        error = reader.error();
        // value_or(0) covers an error that carries no offset.
        error.offset = error.offset.value_or(0) + baseOffset;
        return false;
    }
    settings = std::move(fresh);
    if (blockOffsets != nullptr) {
        for (auto& [field, offset] : offsets) {
            offset += baseOffset;
        }
        *blockOffsets = std::move(offsets);
    }
    if (extent != nullptr) {
        *extent = PayloadExtent{recordOffset + baseOffset, stream.position() + baseOffset};
    }
    return true;
}

// The bytes copied once into a store that the blocks read from.
std::shared_ptr<MemoryStore> copyToStore(std::span<const std::uint8_t> bytes) {
    // The store owns the copy and blocks hold the store through shared_ptr, so the settings'
    // blocks stay readable after the caller's span is gone.
    return std::make_shared<MemoryStore>(StoredBytes(bytes.begin(), bytes.end()));
}

} // namespace

bool readSettingsRecord(std::span<const std::uint8_t> record, ProjectSettings& settings,
                        LoadError& error, std::uint64_t baseOffset) {
    const auto store = copyToStore(record);
    // The source reads the store's own bytes, so stream positions equal store offsets, as the
    // blocks need.
    MemorySource source(store->bytes());
    return readRecord(source, store, settings, error, baseOffset);
}

bool loadPayloadFromMemory(std::span<const std::uint8_t> file, ProjectSettings& settings,
                           LoadError& error) {
    const auto store = copyToStore(file);
    MemorySource source(store->bytes());
    // On success the source stands just behind the magic, where the record starts.
    if (!skipToPayload(source)) {
        // The whole input was scanned without a match, so the offset reported is its size.
        error = LoadError{"", file.size(), "no payload magic found"};
        return false;
    }
    return readRecord(source, store, settings, error, 0);
}

bool loadPayload(const std::filesystem::path& path, ProjectSettings& settings, LoadError& error,
                 BlockOffsets* blockOffsets, PayloadExtent* extent) {
    auto file = FileStore::open(path);
    if (!file) {
        error = LoadError{"", 0, "cannot open the file"};
        return false;
    }
    FileSource source(file);
    if (!skipToPayload(source)) {
        error = LoadError{"", source.position(), "no payload magic found"};
        return false;
    }
    // One FileStore serves both the stream and the blocks, so block offsets are file offsets.
    return readRecord(source, std::move(file), settings, error, 0, blockOffsets, extent);
}

bool loadPayload(const std::filesystem::path& path, ProjectSettings& settings) {
    // The error details are dropped; only success or failure reaches the caller.
    LoadError ignored;
    return loadPayload(path, settings, ignored);
}

std::optional<std::uint64_t> findPayload(const std::filesystem::path& path) {
    auto file = FileStore::open(path);
    if (!file) {
        return std::nullopt;
    }
    FileSource source(file);
    if (!skipToPayload(source)) {
        return std::nullopt;
    }
    return source.position();
}

} // namespace lyr::payload
