/*
 * Turns a project's dressing into resource edits against an executable, and reads the current
 * dressing back in the same shape. planDressing handles the four optional parts in order (icon,
 * version, DPI manifest, options), appending puts and icon removals to one ResourceEdits. It stops
 * at the first part the executable cannot take and fills the FieldError. viewDressing reads the
 * same four resources, each found by `first` from its type and fixed name, and leaves any part
 * that is missing or unreadable at its default. Icon planning keeps image ids that other icon
 * groups use, and gives new images the lowest free ids.
 */
#include "tools/packer/executable/Dressing.h"

#include <algorithm>
#include <set>
#include <string>

namespace lyr::pack::exe {
namespace {

using bytes::Bytes;
using image::GroupEntry;
using image::IconImage;
using image::readIconGroup;
using image::writeIconGroup;

constexpr std::uint16_t kVersionLanguage = 0x0409; // US English, as the runtime's own

// Returns the first resource of `type` with numeric name `name`, in the order source.list gives.
// The id keeps that entry's language, so an edit that reuses it replaces that exact entry.
std::optional<ResourceId> first(const ResourceSource& source, std::uint16_t type,
                                std::uint16_t name) {
    for (const ResourceId& id : source.list(type)) {
        if (id.name == name) {
            return id;
        }
    }
    return std::nullopt;
}

// Ids of the images every icon group but the application's refers to.
std::set<std::uint16_t> imagesOfOtherGroups(const ResourceSource& source) {
    std::set<std::uint16_t> ids;
    for (const ResourceId& group : source.list(kTypeGroupIcon)) {
        if (group.name == kAppIconGroup) {
            continue;
        }
        // A group that cannot be read or parsed adds no ids to the set.
        if (const auto bytes = source.read(group)) {
            for (const GroupEntry& entry :
                 readIconGroup(*bytes).value_or(std::vector<GroupEntry>{})) {
                ids.insert(entry.id);
            }
        }
    }
    return ids;
}

void planIcon(const ResourceSource& source, const std::vector<IconImage>& images,
              ResourceEdits& edits) {
    const auto group = first(source, kTypeGroupIcon, kAppIconGroup);
    // New icon entries take the old group's language, so the put replaces that group. With no
    // existing group they use language 0.
    const std::uint16_t language = group ? group->language : 0;
    std::set<std::uint16_t> oldImages;
    if (group) {
        if (const auto bytes = source.read(*group)) {
            for (const GroupEntry& entry :
                 readIconGroup(*bytes).value_or(std::vector<GroupEntry>{})) {
                oldImages.insert(entry.id);
            }
        }
    }
    const std::set<std::uint16_t> shared = imagesOfOtherGroups(source);
    std::set<std::uint16_t> taken;
    for (const ResourceId& image : source.list(kTypeIcon)) {
        // An image is removed only when the old application group referred to it and no other
        // group does. Every other existing image stays taken, including those the old group
        // shared.
        if (oldImages.count(image.name) != 0 && shared.count(image.name) == 0) {
            edits.remove.push_back(image);
        } else {
            taken.insert(image.name);
        }
    }
    std::vector<std::uint16_t> ids;
    // Takes the lowest free ids from 1 upward. Example: taken {1, 2, 5} and three images give ids
    // 3, 4 and 6. Ids of removed images are not in `taken`, so they can be reused.
    for (std::uint16_t id = 1; ids.size() < images.size(); ++id) {
        if (taken.count(id) == 0) {
            ids.push_back(id);
        }
    }
    for (std::size_t i = 0; i < images.size(); ++i) {
        // images[i] gets ids[i]. writeIconGroup gets the same two sequences, so each group entry
        // names the image written under its id.
        edits.put.emplace_back(ResourceId{kTypeIcon, ids[i], language}, images[i].data);
    }
    edits.put.emplace_back(ResourceId{kTypeGroupIcon, kAppIconGroup, language},
                           writeIconGroup(images, ids));
}

} // namespace

std::string resourceKeyPart(std::uint32_t id, const std::u16string* name) {
    if (name == nullptr) {
        std::string number = "#"; // appended: GCC 12 warns falsely on "#" + string
        return number.append(std::to_string(id));
    }
    std::string text;
    for (const char16_t c : *name) {
        text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return text;
}

std::optional<ResourceEdits> planDressing(const ResourceSource& source, const Dressing& dressing,
                                          FieldError& error) {
    ResourceEdits edits;
    if (dressing.icon) {
        planIcon(source, *dressing.icon, edits);
    }
    if (dressing.versionInfo) {
        const auto existing = first(source, kTypeVersion, kVersionName);
        // writeVersionResource reports faults under the "versionInfo" field. Returning here also
        // drops any icon edits already planned.
        auto bytes = writeVersionResource(*dressing.versionInfo, "versionInfo", error);
        if (!bytes) {
            return std::nullopt;
        }
        // Keeps the existing version resource's language, so the put replaces it rather than
        // adding a second language beside it. With no existing resource it uses 0x0409.
        const std::uint16_t language = existing ? existing->language : kVersionLanguage;
        edits.put.emplace_back(ResourceId{kTypeVersion, kVersionName, language}, std::move(*bytes));
    }
    if (dressing.dpiAware) {
        const auto existing = first(source, kTypeManifest, kManifestName);
        // The DPI setting is only ever written into an existing manifest. A missing manifest and
        // an unreadable one both end in the same error.
        const auto bytes = existing ? source.read(*existing) : std::nullopt;
        if (!bytes) {
            error = FieldError{"dpiAware", std::nullopt, "the runtime has no application manifest"};
            return std::nullopt;
        }
        const auto manifest = withDpiAwareness(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
            *dressing.dpiAware);
        if (!manifest) {
            error = FieldError{"dpiAware", std::nullopt,
                               "the runtime's manifest is not well-formed (no closing assembly "
                               "tag, or a DPI element that is not closed)"};
            return std::nullopt;
        }
        // Reuses *existing, language included, so the rewritten manifest overwrites the original
        // entry.
        edits.put.emplace_back(*existing, Bytes(manifest->begin(), manifest->end()));
    }
    if (dressing.options) {
        const auto existing = first(source, kTypeRcData, kOptionsName);
        if (!existing) {
            // The error names the project field the options came from: "playerControl" when the
            // player source is RegisteredOnly, otherwise "extensionsBeside".
            error = FieldError{dressing.options->player == payload::PlayerSource::RegisteredOnly
                                   ? "playerControl"
                                   : "extensionsBeside",
                               std::nullopt, "the runtime has no executable options resource"};
            return std::nullopt;
        }
        const std::string text = payload::writeExecutableOptions(*dressing.options);
        edits.put.emplace_back(*existing, Bytes(text.begin(), text.end()));
    }
    return edits;
}

// Each part is read on its own, and a failure in one does not stop the others. dpiAware stays
// Unaware and the other parts stay empty when their resource is absent or unreadable. icon is also
// empty when the group does not parse.
DressingView viewDressing(const ResourceSource& source) {
    DressingView view;
    if (const auto group = first(source, kTypeGroupIcon, kAppIconGroup)) {
        if (const auto bytes = source.read(*group)) {
            view.icon = readIconGroup(*bytes);
        }
    }
    if (const auto version = first(source, kTypeVersion, kVersionName)) {
        if (const auto bytes = source.read(*version)) {
            view.versionInfo = readVersionResource(*bytes);
        }
    }
    if (const auto manifest = first(source, kTypeManifest, kManifestName)) {
        if (const auto bytes = source.read(*manifest)) {
            view.dpiAware = declaredDpiAwareness(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        }
    }
    if (const auto options = first(source, kTypeRcData, kOptionsName)) {
        if (const auto bytes = source.read(*options)) {
            view.options = payload::readExecutableOptions(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        }
    }
    return view;
}

} // namespace lyr::pack::exe
