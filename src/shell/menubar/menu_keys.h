#pragma once

#include <QString>
#include <Qt>

#include <optional>
#include <vector>

// The letter of a menu title that opens its menu with Alt, and where it stands in the title.
struct MenuMnemonic {
    int key = 0;       // Qt::Key_A … Qt::Key_Z
    int position = 0;  // index of the letter in the title
    friend bool operator==(const MenuMnemonic&, const MenuMnemonic&) = default;
};

// For each title of the bar, in order: its first letter A to Z (either case) that no window shortcut
// takes with Alt alone and that no title before it took; none when the title has no such letter.
std::vector<std::optional<MenuMnemonic>> menuMnemonics(const std::vector<QString>& titles);

// The index of the title whose letter the key is, pressed with Alt and no other modifier (the keypad
// flag aside); none for any other key.
std::optional<int> menuForAltKey(int key, Qt::KeyboardModifiers modifiers,
                                 const std::vector<std::optional<MenuMnemonic>>& mnemonics);
