// COleException: the framework's exception for a failed OLE call; m_sc is the call's result.
#pragma once

#include <exception>

#include "platform/com/variant.h"

class COleException : public std::exception {
 public:
  explicit COleException(SCODE sc) : m_sc(sc) {}
  const char* what() const noexcept override { return "OLE call failed"; }

  SCODE m_sc;
};

[[noreturn]] inline void AfxThrowOleException(SCODE sc) { throw COleException(sc); }
