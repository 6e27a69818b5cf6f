// Writes action records: one-byte actions, Push with its typed values,
// forward and backward branches through labels, and function definitions
// whose bodies are written by a nested writer. Strings pushed go through the
// shared constant pool; the frame action starts with that pool.
//
//   ConstantPool pool;
//   ActionWriter w(pool);
//   Label done = w.newLabel();
//   w.pushString("x"); w.op(Op::GetVariable); w.branch(Op::If, done);
//   ...
//   w.bind(done);
//   std::optional<std::string> bytes = w.finish(); // nothing: see problem()
#pragma once

#include "flashhost/swf/ActionCodes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::avm1 {

class ConstantPool {
  public:
    // The index of the text, added on first use.
    std::size_t indexOf(std::string_view text);
    const std::vector<std::string>& entries() const { return entries_; }
    // The ConstantPool action, or nothing when the pool is too large for one.
    std::optional<std::string> action() const;

  private:
    std::vector<std::string> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

struct Label {
    std::size_t id = 0;
};

struct FunctionHeader {
    std::string name; // empty for a function value
    std::vector<std::string> params;
    std::uint8_t registerCount = 0;
    std::uint16_t flags = 0; // the k* flags below
};

// DefineFunction2 flags, as the 16-bit little-endian word after the register count.
inline constexpr std::uint16_t kPreloadThis = 0x0001;
inline constexpr std::uint16_t kSuppressThis = 0x0002;
inline constexpr std::uint16_t kPreloadArguments = 0x0004;
inline constexpr std::uint16_t kSuppressArguments = 0x0008;
inline constexpr std::uint16_t kPreloadSuper = 0x0010;
inline constexpr std::uint16_t kSuppressSuper = 0x0020;
inline constexpr std::uint16_t kPreloadRoot = 0x0040;
inline constexpr std::uint16_t kPreloadParent = 0x0080;
inline constexpr std::uint16_t kPreloadGlobal = 0x0100;

class ActionWriter {
  public:
    explicit ActionWriter(ConstantPool& pool) : pool_(pool) {}

    void op(swf::Op code);
    // An action with a body (codes 0x80 and above).
    void record(swf::Op code, std::string_view body);

    void pushString(std::string_view text);
    void pushNumber(double value);
    void pushBoolean(bool value);
    void pushNull();
    void pushUndefined();
    void pushRegister(std::uint8_t reg);
    void storeRegister(std::uint8_t reg);

    Label newLabel();
    void bind(Label label);
    // Jump or If to the label; the 16-bit offset is filled in by finish().
    void branch(swf::Op code, Label label);

    // DefineFunction2 with its parameters kept by name (register 0), followed
    // by the body, which must already be finished.
    void defineFunction(const FunctionHeader& header, std::string_view body);

    // Why the actions cannot be encoded (a branch or body too far, a label
    // never bound), or nothing.
    const std::optional<std::string>& problem() const { return problem_; }
    // The bytes with every branch resolved; nothing when there is a problem.
    std::optional<std::string> finish();

  private:
    void fail(std::string message);

    ConstantPool& pool_;
    std::string out_;
    std::vector<std::optional<std::size_t>> labels_;
    struct Fixup {
        std::size_t offsetAt; // of the 16-bit field; the branch counts from just after it
        std::size_t label;
    };
    std::vector<Fixup> fixups_;
    std::optional<std::string> problem_;
};

} // namespace lyr::avm1
