/*
 * Checks a frame's action bytes against the rules in ActionReader.h and counts their records and
 * functions. checkActions runs Checker::block over the whole span as the frame block. block walks
 * the records, checks Push bodies and constant pools, and collects branch targets to check once
 * the block is done. It calls function for each DefineFunction, which checks the header and then
 * runs block again on the body, at most kMaxNesting deep. The first problem throws a Failure, and
 * checkActions turns it into nullopt plus an offset and message. Records are walked in order, so a
 * Push of a constant is checked only against a pool seen before it.
 */
#include "flashhost/swf/ActionReader.h"

#include "common/bytes/ByteReader.h"
#include "flashhost/swf/ActionCodes.h"

#include <set>

namespace lyr::swf {
namespace {

using bytes::ByteReader;

// Bounds the recursion between block and function.
constexpr unsigned kMaxNesting = 64;

// Thrown inside Checker and caught only in checkActions. The offset is counted from the start of
// the whole actions span.
struct Failure {
    std::size_t offset;
    std::string message;
};

std::optional<std::string> readText(ByteReader& r) {
    const auto text = r.zeroTerminated();
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The body is a u16 count followed by that many zero-terminated strings, and it must be used up
// exactly. A two-byte body 00 00 gives an empty pool. Any byte left over refuses the pool.
std::optional<std::vector<std::string>> readPool(std::span<const std::uint8_t> body) {
    ByteReader r(body);
    const std::uint16_t count = r.u16();
    std::vector<std::string> pool;
    for (std::uint16_t i = 0; i < count; ++i) {
        auto text = readText(r);
        if (!text) {
            return std::nullopt;
        }
        pool.push_back(std::move(*text));
    }
    if (!r.ok() || !r.atEnd()) {
        return std::nullopt;
    }
    return pool;
}

class Checker {
  public:
    explicit Checker(std::span<const std::uint8_t> all) : all_(all) {}

    ActionCheck result;

    // A block of records from begin to end; the frame's block ends with End.
    void block(std::size_t begin, std::size_t end, bool frame) {
        // Holds only the record starts of this block. The bodies of nested functions are walked by
        // their own block call, so branches here cannot land inside them.
        std::set<std::size_t> starts;
        std::vector<std::pair<std::size_t, std::size_t>> branches; // record, target
        std::size_t pos = begin;
        bool ended = false;
        while (pos < end) {
            starts.insert(pos);
            ++result.records;
            const std::uint8_t code = all_[pos];
            if (Op(code) == Op::End) {
                // End is allowed only as the last byte of the frame block, never inside a function
                // body. For example, the one-byte frame 00 passes.
                if (!frame || pos + 1 != end) {
                    throw Failure{pos, "End action before the end of its block"};
                }
                ended = true;
                ++pos;
                break;
            }
            if (code < 0x80) {
                ++pos;
                continue;
            }
            if (end - pos < 3) {
                throw Failure{pos, "action header cut off"};
            }
            // The length is little-endian after the code byte. For example, 96 05 00 gives a
            // five-byte body at pos+3, and the next record starts at pos+8.
            const std::size_t length = all_[pos + 1] | std::size_t(all_[pos + 2]) << 8;
            const std::size_t bodyAt = pos + 3;
            if (length > end - bodyAt) {
                throw Failure{pos, "action body runs past its block"};
            }
            const auto body = all_.subspan(bodyAt, length);
            std::size_t next = bodyAt + length;
            switch (Op(code)) {
            case Op::ConstantPool: {
                auto pool = readPool(body);
                if (!pool) {
                    throw Failure{pos, "malformed constant pool"};
                }
                // Only the first pool is kept, and it bounds every constant index. Later pools
                // must be well formed but do not replace it.
                if (!havePool_) {
                    result.pool = std::move(*pool);
                    havePool_ = true;
                }
                break;
            }
            case Op::Push:
                push(pos, body);
                break;
            case Op::Jump:
            case Op::If: {
                if (length != 2) {
                    throw Failure{pos, "branch body is not two bytes"};
                }
                // The signed offset counts from the start of the next record. For example, a Jump
                // at 10 with body FB FF has next 15 and target 10, which is itself, a valid loop.
                // A negative sum wraps to a huge size_t and fails the bound check below.
                const auto offset = static_cast<std::int16_t>(body[0] | body[1] << 8);
                branches.emplace_back(
                    pos, static_cast<std::size_t>(static_cast<std::int64_t>(next) + offset));
                break;
            }
            case Op::DefineFunction:
            case Op::DefineFunction2:
                // The returned offset lies past the function's code, which follows this record
                // rather than sitting in its body. The outer walk therefore skips it.
                next = function(pos, code, body, end);
                break;
            default:
                break;
            }
            pos = next;
        }
        if (frame && !ended) {
            throw Failure{end, "frame actions without the End action"};
        }
        if (pos != end) {
            throw Failure{pos, "a function body ends inside a record"};
        }
        // A branch to end is allowed, for example an If that skips the rest of the block.
        starts.insert(end); // a branch may go to the end of its block
        for (const auto& [at, target] : branches) {
            if (target < begin || target > end || !starts.count(target)) {
                throw Failure{at, "branch target is not the start of a record of its block"};
            }
        }
    }

  private:
    // A Push may hold several values, each a type byte and a payload. Payloads are 4 bytes for
    // Float and Integer, 8 for Double, 1 for Register and Boolean, a terminated string, or a 1- or
    // 2-byte pool index.
    void push(std::size_t at, std::span<const std::uint8_t> body) {
        ByteReader r(body);
        if (body.empty()) {
            throw Failure{at, "empty Push"};
        }
        while (!r.atEnd()) {
            const std::uint8_t type = r.u8();
            switch (PushType(type)) {
            case PushType::String:
                if (!readText(r)) {
                    throw Failure{at, "Push string without its terminator"};
                }
                break;
            case PushType::Float:
                r.skip(4);
                break;
            case PushType::Null:
            case PushType::Undefined:
                break;
            case PushType::Register:
            case PushType::Boolean:
                r.skip(1);
                break;
            case PushType::Double:
                r.skip(8);
                break;
            case PushType::Integer:
                r.skip(4);
                break;
            case PushType::Constant8:
            case PushType::Constant16: {
                const std::size_t index = PushType(type) == PushType::Constant8 ? r.u8() : r.u16();
                // r.ok() is tested first so a cut-off index is reported as "cut off". Without any
                // earlier pool, every constant reference fails.
                if (r.ok() && (!havePool_ || index >= result.pool.size())) {
                    throw Failure{at, "Push of constant " + std::to_string(index) +
                                          " outside the pool"};
                }
                break;
            }
            default:
                throw Failure{at, "unknown Push type " + std::to_string(type)};
            }
            if (!r.ok()) {
                throw Failure{at, "Push value cut off"};
            }
        }
    }

    // The header is a name and a u16 parameter count. DefineFunction2 adds a register count byte
    // and u16 flags, and a register byte before each parameter name. The header ends with a u16
    // code size and must fill the body exactly.
    std::size_t function(std::size_t at, std::uint8_t code, std::span<const std::uint8_t> body,
                         std::size_t end) {
        ByteReader r(body);
        if (!readText(r)) {
            throw Failure{at, "function name without its terminator"};
        }
        const std::uint16_t params = r.u16();
        if (Op(code) == Op::DefineFunction2) {
            r.skip(3); // register count, flags
        }
        for (std::uint16_t i = 0; i < params; ++i) {
            if (Op(code) == Op::DefineFunction2) {
                r.skip(1);
            }
            if (!readText(r)) {
                throw Failure{at, "parameter name cut off"};
            }
        }
        const std::uint16_t codeSize = r.u16();
        if (!r.ok() || !r.atEnd()) {
            throw Failure{at, "malformed function header"};
        }
        const std::size_t begin = at + 3 + body.size();
        if (codeSize > end - begin) {
            throw Failure{at, "function body runs past its block"};
        }
        ++result.functions;
        // The depth is not restored when a Failure is thrown, but the Checker is dropped at that
        // point.
        if (++depth_ > kMaxNesting) {
            throw Failure{at, "functions nested too deeply"};
        }
        block(begin, begin + codeSize, false);
        --depth_;
        return begin + codeSize;
    }

    std::span<const std::uint8_t> all_;
    bool havePool_ = false;
    unsigned depth_ = 0;
};

} // namespace

// problem may be null. On success the pool and counts come from the single Checker used for the
// whole walk.
std::optional<ActionCheck> checkActions(std::span<const std::uint8_t> actions,
                                        ActionProblem* problem) {
    Checker checker(actions);
    try {
        checker.block(0, actions.size(), true);
    } catch (const Failure& failure) {
        if (problem) {
            *problem = {failure.offset, failure.message};
        }
        return std::nullopt;
    }
    return std::move(checker.result);
}

// Reads only a pool at offset 0 and does not validate the actions after it.
std::optional<std::vector<std::string>> leadingConstantPool(std::span<const std::uint8_t> actions) {
    if (actions.size() < 3 || Op(actions[0]) != Op::ConstantPool) {
        return std::nullopt;
    }
    const std::size_t length = actions[1] | std::size_t(actions[2]) << 8;
    if (length > actions.size() - 3) {
        return std::nullopt;
    }
    return readPool(actions.subspan(3, length));
}

} // namespace lyr::swf
