/*
 * Writes a size as bracketed text, width before height, using ASMacros' number formatting.
 */
#include "ASSize.h"

#include "ASMacros.h"

std::string ASSize::toString() const {
  return "[ASSize width=" + ASMacros::numberToString(width) + ", height=" + ASMacros::numberToString(height) + "]";
}
