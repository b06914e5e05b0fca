#pragma once

// A sheet page on a real document tab, with fake time, fake engine and MIDI input, and stand-ins for
// the menus, the message bar, the overlay and the keyboard.

#include "page_sheet_rig.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const ChordRef& c, std::ostream* os) { *os << '(' << c.bar << ", " << c.chord << ')'; }
inline void PrintTo(const SheetIntent& intent, std::ostream* os) { *os << intentText(intent).toStdString(); }

namespace sheet_test {

class PageSheetFixture : public ::testing::Test, public PageSheetRig {
protected:
    PageSheetFixture() = default;
};

}  // namespace sheet_test
