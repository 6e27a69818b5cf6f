/*
 * Encodes actions into one growing byte string. Each push call emits its own Push record, and
 * record() puts the code and a 16-bit body length in front of a body. Branches leave a zero
 * placeholder that finish() patches once every label is bound. Pushed strings become indexes into
 * the ConstantPool shared by all writers, so the pool's action() has to be built after every
 * writer using it is done, or later indexes point past its list. A failing call writes nothing,
 * fail() keeps only the first message, and finish() then returns nothing.
 */
#include "tools/avm1/ActionWriter.h"

#include "common/bytes/ByteWriter.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace lyr::avm1 {
namespace {

using bytes::putU16;
using bytes::putU32;
using bytes::putU8;
using swf::Op;
using swf::PushType;

// Strings in action bodies end in a NUL byte.
void putText(std::string& out, std::string_view text) {
    out.append(text);
    out.push_back('\0');
}

// A record's length field is 16 bits, so no body can pass 65535 bytes.
constexpr std::size_t kMaxRecordBody = 0xFFFF;

} // namespace

// A repeated text returns the index it got first, so each distinct string is stored once, with
// indexes counting from 0 in first-seen order. The transparent comparator looks up a string_view
// without building a string.
std::size_t ConstantPool::indexOf(std::string_view text) {
    if (auto found = index_.find(text); found != index_.end()) {
        return found->second;
    }
    entries_.emplace_back(text);
    index_.emplace(std::string(text), entries_.size() - 1);
    return entries_.size() - 1;
}

// The body is the 16-bit entry count followed by each entry NUL-terminated. Entries "a" and "bc"
// give 2 + 2 + 3 = 7 bytes, then the code byte and the length 7 go in front.
std::optional<std::string> ConstantPool::action() const {
    if (entries_.size() > 0xFFFF) {
        return std::nullopt;
    }
    std::string body;
    putU16(body, static_cast<std::uint16_t>(entries_.size()));
    for (const std::string& entry : entries_) {
        putText(body, entry);
    }
    if (body.size() > kMaxRecordBody) {
        return std::nullopt;
    }
    std::string out;
    putU8(out, static_cast<std::uint8_t>(Op::ConstantPool));
    putU16(out, static_cast<std::uint16_t>(body.size()));
    return out + body;
}

// Only the first message is kept; later calls leave it as it is.
void ActionWriter::fail(std::string message) {
    if (!problem_) {
        problem_ = std::move(message);
    }
}

void ActionWriter::op(Op code) {
    putU8(out_, static_cast<std::uint8_t>(code));
}

void ActionWriter::record(Op code, std::string_view body) {
    if (body.size() > kMaxRecordBody) {
        fail("an action body is longer than 65535 bytes");
        return;
    }
    op(code);
    putU16(out_, static_cast<std::uint16_t>(body.size()));
    out_.append(body);
}

// A NUL would end the pooled string early, so such text is refused. Indexes below 256 take the
// one-byte Constant8 form (index 5 gives a 2-byte body), larger ones the Constant16 form (index
// 300 gives 3 bytes). The text enters the pool before its index is checked.
void ActionWriter::pushString(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
        fail("a string holds a NUL character");
        return;
    }
    const std::size_t index = pool_.indexOf(text);
    std::string body;
    if (index < 0x100) {
        putU8(body, static_cast<std::uint8_t>(PushType::Constant8));
        putU8(body, static_cast<std::uint8_t>(index));
    } else if (index <= 0xFFFF) {
        putU8(body, static_cast<std::uint8_t>(PushType::Constant16));
        putU16(body, static_cast<std::uint16_t>(index));
    } else {
        fail("more than 65536 different strings");
        return;
    }
    record(Op::Push, body);
}

void ActionWriter::pushNumber(double value) {
    std::string body;
    // Whole numbers within the 32-bit signed range take the 5-byte Integer form. Negative zero is
    // left out because an integer cannot keep the sign. So 3 is an Integer, while 2.5, 1e10, NaN
    // and -0.0 go out as a 9-byte Double.
    const bool integral = std::isfinite(value) && value == std::trunc(value) &&
                          value >= std::numeric_limits<std::int32_t>::min() &&
                          value <= std::numeric_limits<std::int32_t>::max() &&
                          !(value == 0 && std::signbit(value));
    if (integral) {
        putU8(body, static_cast<std::uint8_t>(PushType::Integer));
        // The value is in range, so it converts to int32 exactly; the unsigned cast then keeps its
        // two's-complement bits, so -1 is written FF FF FF FF.
        putU32(body, static_cast<std::uint32_t>(static_cast<std::int32_t>(value)));
    } else {
        // The high 32 bits come first, each half little-endian.
        std::uint64_t bits = 0;
        // memcpy copies the IEEE bit pattern without aliasing the double.
        std::memcpy(&bits, &value, sizeof bits);
        putU8(body, static_cast<std::uint8_t>(PushType::Double));
        putU32(body, static_cast<std::uint32_t>(bits >> 32));
        putU32(body, static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
    }
    record(Op::Push, body);
}

void ActionWriter::pushBoolean(bool value) {
    const char body[2] = {static_cast<char>(PushType::Boolean), value ? '\1' : '\0'};
    record(Op::Push, std::string_view(body, 2));
}

void ActionWriter::pushNull() {
    const char body[1] = {static_cast<char>(PushType::Null)};
    record(Op::Push, std::string_view(body, 1));
}

void ActionWriter::pushUndefined() {
    const char body[1] = {static_cast<char>(PushType::Undefined)};
    record(Op::Push, std::string_view(body, 1));
}

void ActionWriter::pushRegister(std::uint8_t reg) {
    const char body[2] = {static_cast<char>(PushType::Register), static_cast<char>(reg)};
    record(Op::Push, std::string_view(body, 2));
}

// The body is just the register number; StoreRegister copies the stack top into it.
void ActionWriter::storeRegister(std::uint8_t reg) {
    const char body[1] = {static_cast<char>(reg)};
    record(Op::StoreRegister, std::string_view(body, 1));
}

// A label is an index into labels_, unbound until bind gives it a position.
Label ActionWriter::newLabel() {
    labels_.emplace_back();
    return Label{labels_.size() - 1};
}

// labels_.at throws for an id this writer never handed out. The position is the current end of the
// output, where the next action will start.
void ActionWriter::bind(Label label) {
    if (labels_.at(label.id)) {
        fail("a label is bound twice");
        return;
    }
    labels_[label.id] = out_.size();
}

// Jump and If always have a 2-byte body. The offset is written as 0, and its position is queued
// for finish().
void ActionWriter::branch(Op code, Label label) {
    op(code);
    putU16(out_, 2);
    fixups_.push_back({out_.size(), label.id});
    putU16(out_, 0);
}

// The header is built before anything is written, so a failure leaves the output untouched. Only
// the header goes through record(); the body follows it outside the record, and the trailing
// 16-bit size tells where the function ends. Branch offsets are relative, so a finished body can
// be appended as it is.
void ActionWriter::defineFunction(const FunctionHeader& header, std::string_view body) {
    std::string head;
    putText(head, header.name);
    if (header.params.size() > 0xFFFF) {
        fail("too many parameters");
        return;
    }
    putU16(head, static_cast<std::uint16_t>(header.params.size()));
    putU8(head, header.registerCount);
    putU16(head, header.flags);
    for (const std::string& param : header.params) {
        putU8(head, 0);
        putText(head, param);
    }
    if (body.size() > 0xFFFF) {
        fail("a function body is longer than 65535 bytes");
        return;
    }
    putU16(head, static_cast<std::uint16_t>(body.size()));
    record(Op::DefineFunction2, head);
    out_.append(body);
}

// Patching stops at the first unbound or out-of-range label. The queue is cleared either way, so a
// later call does not patch again. out_ is returned by copy, so the writer keeps its bytes.
std::optional<std::string> ActionWriter::finish() {
    for (const Fixup& fixup : fixups_) {
        const auto& target = labels_.at(fixup.label);
        if (!target) {
            fail("a branch goes to a label that is never placed");
            break;
        }
        // Offsets count from the end of the 2-byte field: a field at 13 with a label at 20 gives
        // 20 - 15 = 5, and a label at 0 gives -15, written F1 FF.
        const auto offset =
            static_cast<std::int64_t>(*target) - static_cast<std::int64_t>(fixup.offsetAt + 2);
        if (offset < std::numeric_limits<std::int16_t>::min() ||
            offset > std::numeric_limits<std::int16_t>::max()) {
            fail("a branch is farther than 32 KB");
            break;
        }
        const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(offset));
        // Low byte first, as the format is little-endian.
        out_[fixup.offsetAt] = static_cast<char>(bits & 0xFF);
        out_[fixup.offsetAt + 1] = static_cast<char>(bits >> 8);
    }
    fixups_.clear();
    if (problem_) {
        return std::nullopt;
    }
    return out_;
}

} // namespace lyr::avm1
