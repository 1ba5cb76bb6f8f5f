#include "glyve-pdf/src/writer/document.hpp"

#include <gtest/gtest.h>
