// Names an interface's IID from its type: IidOf<IDispatch>() is IID_IDispatch. Each
// interface states its IID once with OMBRIX_INTERFACE_ID at global scope, right after its
// declaration; naming an interface that has none does not compile.
#pragma once

#include "platform/com/guid.h"

namespace ombrix::com {

template <class Interface>
struct InterfaceIdOf;

template <class Interface>
constexpr const IID& IidOf() {
  return InterfaceIdOf<Interface>::value;
}

}  // namespace ombrix::com

// Defines the constant IID_<Interface> from the braced text and binds it to the type.
#define OMBRIX_INTERFACE_ID(Interface, text)                                 \
  inline constexpr IID IID_##Interface = ::ombrix::com::MakeGuid(text);     \
  template <>                                                                \
  struct ombrix::com::InterfaceIdOf<Interface> {                             \
    static constexpr const IID& value = IID_##Interface;                    \
  }

// Binds an interface to an IID constant declared under another name (DIID_..., or an
// interface whose IID constant name does not follow IID_<Interface>).
#define OMBRIX_INTERFACE_ID_NAMED(Interface, constant) \
  template <>                                          \
  struct ombrix::com::InterfaceIdOf<Interface> {       \
    static constexpr const IID& value = constant;      \
  }

// The usual pair of arguments for QueryInterface and creation calls: the IID of the pointed
// type and the address of the pointer as void**.
#define IID_PPV_ARGS(pp) ::ombrix::com::IidOf<std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>>(), \
                         reinterpret_cast<void**>(pp)
