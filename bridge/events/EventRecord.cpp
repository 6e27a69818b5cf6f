/*
 * Builds the dispatcher record text step by step. The constructor writes the type, the target and
 * an empty instance, each closed by kRecordSeparator. Each add then appends one name and value,
 * with kFieldSeparator placed only between fields.
 */
#include "bridge/events/EventRecord.h"

#include "common/text/TextUtil.h"

namespace lyr::events {

EventRecord::EventRecord(std::wstring_view type, std::wstring_view target) {
    text_.append(type).append(kRecordSeparator).append(target).append(kRecordSeparator);
    // The third separator closes the empty instance, so the fields form the fourth part.
    text_.append(kRecordSeparator);
}

EventRecord& EventRecord::add(std::wstring_view name, std::wstring_view value) {
    // hasFields_ keeps the field separator away from the front of the first field.
    if (hasFields_)
        text_.append(kFieldSeparator);
    text_.append(name).append(kFieldValueMark).append(value);
    hasFields_ = true;
    return *this;
}

EventRecord& EventRecord::addNumber(std::wstring_view name, int value) {
    return add(name, TextUtil::intToText(value));
}

EventRecord& EventRecord::addFlag(std::wstring_view name, bool value) {
    return add(name, boolText(value));
}

} // namespace lyr::events
