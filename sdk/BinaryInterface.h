// The rule every class in this folder keeps: these headers are the binary
// interface between the runtime and extension modules (*.lyd). Both sides are
// compiled from these same files, and an extension calls the virtual
// operations by their position in the virtual table and reads the data
// members by their offset.
//
// Never reorder, insert, remove or change the signature of a virtual
// operation, and never add a data member before the last one. The slot
// numbers in the comments count the destructor as slot 0 and each operation
// after it as one slot. With the GCC/Clang (Itanium) C++ ABI that the runtime
// is built with, the destructor occupies two table entries (complete and
// deleting) and overloads stay in declaration order; an extension must be
// built with the same compiler family to share this layout.
//
// Handles are plain pointers here so that the headers stay free of Windows
// headers; HWND and HINSTANCE are pointer types of the same size, so the
// layout is the same as with the Windows types.
#pragma once

namespace lyr {

using WindowHandle = void*;
using InstanceHandle = void*;

} // namespace lyr
