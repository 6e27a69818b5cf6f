// The rule every class in this folder keeps: these headers are the binary
// interface between the runtime and extension modules (*.lyd). Both sides are
// compiled from these same files, and an extension calls the virtual
// operations by their position in the virtual table and reads the data
// members by their offset.
//
// What may change depends on which side builds the objects:
//
// - RuntimeModule and ModuleMethod are base classes that extensions derive
//   from: a built extension carries their layout in its own classes, whose
//   data members follow the base's and whose own virtual operations take
//   the slots after the base's. No data member and no virtual operation may
//   be added to them at all, not even at the end, and none may be removed,
//   reordered or changed in signature. Non-virtual member functions that
//   touch only existing members may be added.
// - FormInterface is implemented by the runtime alone; extensions only call
//   it. It may grow at its end: new virtual operations after the last slot
//   and new data members after the last one. Nothing before may be removed,
//   reordered or changed. An extension that uses an added operation or
//   member needs a runtime that has it.
//
// The slot numbers in the comments count the destructor as slot 0 and each
// operation after it as one slot. With the GCC/Clang (Itanium) C++ ABI that
// the runtime is built with, the destructor occupies two table entries
// (complete and deleting) and overloads stay in declaration order; an
// extension must be built with the same compiler family to share this
// layout.
//
// Handles are plain pointers here so that the headers stay free of Windows
// headers; HWND and HINSTANCE are pointer types of the same size, so the
// layout is the same as with the Windows types.
#pragma once

namespace lyr {

using WindowHandle = void*;
using InstanceHandle = void*;

} // namespace lyr
